// The headless tick runner: loads a game's data folder ("project.msgpack"
// and "assets.msgpack"), makes a new game of it, or the game of a saved
// progress file, runs it a number of ticks without a window (keys pressed
// by a script, the audio and the platform requests logged, the scene
// manager scripted: it answers the saves of permanent variables and no
// other request; animation events come only when animations are drawn,
// which the runner does not), and reports the game's switches, variables,
// self switches, lists and items, its platform requests and sounds, its
// last save and the saved game at the end. Tests of the game's data and of
// the interpreter's commands run games with it; a new game may start
// elsewhere than the project says, to run one room's events.
//
//   base::Result<tools::tickrunner::Report> report = tools::tickrunner::RunGame({folder, 60}, interpreters);
//   std::fputs(tools::tickrunner::Format(*report).c_str(), stdout);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "internal/data/motion.h"
#include "internal/input/devices.h"

namespace gamestate {
class InterpreterFactory;
}  // namespace gamestate

namespace tools::tickrunner {

// A key held from the start of tick `Tick` (the first tick is 1) for
// `Ticks` ticks.
struct KeyPress {
  input::Key Key = input::KeyEnter;
  int64_t Tick = 1;
  int64_t Ticks = 1;
};

// Where the player stands from the second tick on: the map takes its game
// data and its first room in its first update, and the runner transfers
// the player after it (a transfer, which ends the first room's
// interpreters). Keys for the new room start at tick 2.
struct Start {
  int64_t RoomID = 0;
  int64_t X = 0;
  int64_t Y = 0;
  data::Dir Dir = data::DirNone;
};

struct Options {
  std::string DataFolder;
  int64_t Ticks = 0;
  // A saved game to resume instead of a new game; empty for none.
  std::string ProgressFile;
  // The room and tile after the first tick; none to stay.
  std::optional<Start> StartAt;
  std::vector<KeyPress> Keys;
  // The play mode the game reads as its system variable play_mode.
  std::string PlayMode = "release";
};

// "KEY@TICK" or "KEY@TICK+TICKS", separated by commas, with the keys "up",
// "down", "left", "right", "enter", "space", "z", "x" and "escape": the key
// held at that tick for one tick or TICKS ticks ("enter@30,left@40+8").
base::Result<std::vector<KeyPress>> ParseKeys(std::string_view script);
// "ROOM,X,Y" or "ROOM,X,Y,DIR" with DIR a direction number (0 up, 1
// right, 2 down, 3 left).
base::Result<Start> ParseStart(std::string_view text);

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
  // The owned items, in the inventory's order.
  std::vector<int64_t> Items;
  // The game's saved form after the last tick.
  std::string SavedGame;
};

// An unreadable file, a tick's error, or a saved game that does not read
// is the error, naming the file or the tick.
base::Result<Report> RunGame(const Options& options, gamestate::InterpreterFactory& interpreters);

// One line each: "ticks <n>", "switch <id> on", "variable <id> <value>",
// "self switch <key> <id> on", "list <index> <length>", "item <id>",
// "request <line>", "sound <line>".
std::string Format(const Report& report);

}  // namespace tools::tickrunner
