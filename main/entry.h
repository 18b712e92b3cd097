// The program entry, in two stages. The start-up step runs before any
// window: it starts the Steamworks API, finds the per-user folders under the
// game's installation folder ("userdata/<user id>/local" and ".../cloud")
// and fixes the log's path. The entry routine opens the log, parses the
// command line, sets the window rules, builds the game shell, wraps it so
// that a fault in it is logged, and runs it; then it ends the process with
// the exit status.
//
//   int main(int argc, char** argv) {
//     const player::Startup s = player::RunStartupStep("3141590");
//     player::RunEntry(s, player::Arguments(argc, argv), player::NewShell);
//   }
//
// Statuses: 0 for a normal end, 1 after a fault or an error of the run (the
// log has it with a stack, and a dated copy of the log is kept beside it), 2
// for a start-up failure or a bad command line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "veskel/run.h"

namespace player {

inline constexpr const char* kBuildVersion = "1.3.0";

struct Startup {
  std::string logPath;  // "" when the step did not run
};

// Stops the process with status 2 and the message on the standard error
// when the application id is not a number or Steamworks fails. A local
// folder that cannot be made is no stop: the log then goes to the standard
// error (RunEntry).
Startup RunStartupStep(const std::string& steamAppID);

// The arguments after the program name.
std::vector<std::string> Arguments(int argc, char** argv);

// Makes the game the run loop drives, from the build version and the
// arguments left after the flags (the first names the data folder).
using ShellFactory =
    std::function<std::unique_ptr<veskel::Game>(const std::string& buildVersion, const std::vector<std::string>& args)>;

// The window the entry routine opens, in device-independent pixels. The
// player's is 1280 x 720; a probe may open another shape (a window taller
// than wide gives the game a portrait layout at its first layout).
struct WindowSize {
  int64_t Width = 1280;
  int64_t Height = 720;
};

// The entry routine; ends the process with the status of its end. A log
// that cannot be opened or written (a read-only or full folder) is no stop:
// the entries go to the standard error instead, with a line that says so.
// The process ends through its exit handlers, unless the run asked for an
// end without them (EndWithoutExitHandlers): then the log is closed and the
// standard streams are flushed first.
[[noreturn]] void RunEntry(const Startup& startup, const std::vector<std::string>& args,
                           const ShellFactory& makeShell, WindowSize window = {});

// Makes RunEntry end the process without its exit handlers: a background
// task is still at work (a loader left behind in a read that never returns,
// internal/game/game.h), and the destructors of process-wide state must not
// meet it. Safe from any thread.
void EndWithoutExitHandlers();

}  // namespace player
