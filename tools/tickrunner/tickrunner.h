// The headless tick runner: loads a game's data folder ("project.msgpack"
// and "assets.msgpack"), makes a new game of it, or the game of a saved
// progress file, runs it a number of ticks without a window (no input, the
// audio and the platform requests logged, the scene manager scripted), and
// reports the game's switches, variables, self switches and lists, its
// platform requests and sounds, its last save and the saved game at the
// end. Tests of the game's data and of the interpreter's
// commands run games with it.
//
//   base::Result<tools::tickrunner::Report> report = tools::tickrunner::RunGame({folder, 60}, interpreters);
//   std::fputs(tools::tickrunner::Format(*report).c_str(), stdout);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace gamestate {
class InterpreterFactory;
}  // namespace gamestate

namespace tools::tickrunner {

struct Options {
  std::string DataFolder;
  int64_t Ticks = 0;
  // A saved game to resume instead of a new game; empty for none.
  std::string ProgressFile;
};

struct Report {
  int64_t Ticks = 0;
  // The switches that are on, the variables that are not 0, the self
  // switches that are on ("<map>_<room>_<event> <id>") and the lists'
  // lengths, each in ascending order.
  std::vector<int64_t> Switches;
  std::vector<std::pair<int64_t, int64_t>> Variables;
  std::vector<std::string> SelfSwitches;
  std::vector<std::pair<int64_t, int64_t>> Lists;
  // What the game asked of the platform ("unlock achievement <key>", "save
  // progress <id> (<n> bytes)", ...) and of the audio ("bgm <name>
  // <volume> <fade>", "se <name> <volume>", ...), in order.
  std::vector<std::string> Requests;
  std::vector<std::string> Sounds;
  // The bytes of the game's last save (the progress a new start resumes);
  // empty when it saved nothing.
  std::string Progress;
  // The game's saved form after the last tick.
  std::string SavedGame;
};

// An unreadable file, a tick's error, or a saved game that does not read
// is the error, naming the file or the tick.
base::Result<Report> RunGame(const Options& options, gamestate::InterpreterFactory& interpreters);

// One line each: "ticks <n>", "switch <id> on", "variable <id> <value>",
// "self switch <key> <id> on", "list <index> <length>", "request <line>",
// "sound <line>".
std::string Format(const Report& report);

}  // namespace tools::tickrunner
