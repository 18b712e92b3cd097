#include "main/entry.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "base/fatal.h"
#include "base/task.h"
#include "internal/flags/flags.h"
#include "internal/game/game.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/scene/scene.h"
#include "internal/steamworks/steamworks.h"
#include "internal/storage/storage.h"
#include "veskel/veskelutil/veskelutil.h"
#include "veskel/window.h"

namespace player {
namespace {

// Set when a run leaves a background task behind (EndWithoutExitHandlers).
std::atomic<bool> endWithoutExitHandlers{false};

[[noreturn]] void StopStartup(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(2);
}

// The error's text on one line, for the standard error.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// How long an error end waits for the saves asked for before it: a save
// command and the error in the ticks after it must not cost that save.
constexpr std::chrono::seconds SavePatience{2};

// Logs the fault or error with a stack, waits a bounded time for the saves
// under way, keeps a dated copy of the log and ends the process at once
// with status 1. Whoever started the program also reads the error, and
// where the log is, on the standard error.
[[noreturn]] void LogErrorAndExit(const std::string& text, const std::string& stack) {
  const std::string logPath = gamelog::Path();
  gamelog::Print(base::Sprintf("%v: %s", text, stack.empty() ? base::CurrentStack(1) : stack));
  if (!storage::WaitForSaves(SavePatience)) {
    gamelog::Printf("main: saves still under way after %d s are cut short", static_cast<int64_t>(SavePatience.count()));
  }
  if (!logPath.empty()) {
    (void)gamelog::MakeBackup();  // a failed copy is not reported
    gamelog::Close();
    std::fprintf(stderr, "player: %s (more in %s)\n", OneLine(text).c_str(), logPath.c_str());
  }
  std::fflush(nullptr);
  std::_Exit(1);
}

[[noreturn]] void LogFaultAndExit(std::exception_ptr fault) {
  const base::FaultReport report = base::DescribeFault(fault);
  LogErrorAndExit(report.Message, report.Stack);
}

// The shell behind a crash logger: a fault in any of the three calls, on the
// frame-loop thread, is logged and ends the process.
class GameWithPanicLog final : public veskel::Game {
 public:
  explicit GameWithPanicLog(veskel::Game& game) : game_(game) {}
  void Draw(veskel::Image& screen) override {
    try {
      game_.Draw(screen);
    } catch (...) {
      LogFaultAndExit(std::current_exception());
    }
  }
  std::pair<int64_t, int64_t> Layout(int64_t outsideWidth, int64_t outsideHeight) override {
    try {
      return game_.Layout(outsideWidth, outsideHeight);
    } catch (...) {
      LogFaultAndExit(std::current_exception());
    }
  }
  base::Result<> Update() override {
    try {
      return game_.Update();
    } catch (...) {
      LogFaultAndExit(std::current_exception());
    }
  }

 private:
  veskel::Game& game_;
};

int RunEntryUnguarded(const Startup& startup, const std::vector<std::string>& args, const ShellFactory& makeShell,
                      WindowSize window) {
  game::RegisterFlags();
  scene::RegisterFlags();
  flags::FlagSet& flags = flags::CommandLine();
  flags.SetArgumentsUsage("[data folder]",
                          "  data folder\n    \tthe game's folder, holding project.msgpack and assets.msgpack "
                          "(default: the working folder)\n");
  if (base::Result<void> parsed = flags.Parse(args); !parsed) {
    if (parsed.error().Is(flags::ErrHelp)) {
      std::fprintf(stderr, "%s", flags.Usage().c_str());
      return 0;
    }
    std::fprintf(stderr, "%s\n%s", parsed.error().Message().c_str(), flags.Usage().c_str());
    return 2;
  }

  // The engine's debugging set-up, as the engine's packages start.
  veskel::veskelutil::SetUp();
  veskel::SetRunnableOnUnfocused(false);
  veskel::SetWindowResizingMode(veskel::WindowResizingModeOnlyFullscreenEnabled);
  veskel::SetWindowSizeLimits(480, 270, -1, -1);
  // The program's name classes the window until the game, once loaded,
  // names it by its key (scene::Manager::Init).
  veskel::SetWindowClassName("player");
  gamelog::Printf("build version: %s", std::string(kBuildVersion));

  std::unique_ptr<veskel::Game> shell = makeShell(kBuildVersion, flags.Args());
  std::unique_ptr<GameWithPanicLog> logged;
  veskel::Game* run = shell.get();
  if (!startup.logPath.empty()) {
    logged = std::make_unique<GameWithPanicLog>(*shell);
    run = logged.get();
  }
  veskel::SetWindowSize(window.Width, window.Height);
  base::Result<> ended = veskel::RunGame(*run);
  if (!ended && !ended.error().Is(veskel::RegularTermination())) LogErrorAndExit(ended.error().Message(), "");
  return 0;
}

}  // namespace

Startup RunStartupStep(const std::string& steamAppID) {
  uint32_t appID = 0;
  const char* end = steamAppID.data() + steamAppID.size();
  auto [ptr, ec] = std::from_chars(steamAppID.data(), end, appID);
  if (steamAppID.empty() || ec != std::errc() || ptr != end) {
    StopStartup(base::Sprintf("main: wrong app ID is specified: %s", steamAppID));
  }
  try {
    if (!steamworks::Init()) StopStartup("main: steamworks.Init failed");
    const std::string install = steamworks::AppInstallDir(appID);
    const std::string user = std::to_string(steamworks::SteamID());
    const std::string base = osfile::Join(osfile::Join(install, "userdata"), user);
    const std::string local = osfile::Join(base, "local");
    storage::SetLocalStoragePath(local);
    storage::SetCloudStoragePath(osfile::Join(base, "cloud"));
    // A folder that cannot be made leaves the log on the standard error.
    if (base::Result<void> made = osfile::MakeDirs(local); !made) {
      std::fprintf(stderr, "player: %s\n", made.error().Message().c_str());
    }
    return Startup{osfile::Join(local, "game.log")};
  } catch (const base::Panic& p) {
    StopStartup(p.message());
  }
}

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

void RunEntry(const Startup& startup, const std::vector<std::string>& args, const ShellFactory& makeShell,
              WindowSize window) {
  if (!startup.logPath.empty()) {
    if (base::Result<void> opened = gamelog::Open(startup.logPath); !opened) {
      std::fprintf(stderr, "player: %s; the log goes to the standard error\n", opened.error().Message().c_str());
    }
  }
  // A fault in a background task (a save, a read, a parse) is logged as the
  // frame loop's are, and ends the run the same way.
  base::SetBackgroundFaultHandler(
      [](const base::FaultReport& report) { LogErrorAndExit(report.Message, report.Stack); });
  int status = 0;
  try {
    status = RunEntryUnguarded(startup, args, makeShell, window);
  } catch (...) {
    LogFaultAndExit(std::current_exception());
  }
  gamelog::Close();
  if (endWithoutExitHandlers.load()) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  std::exit(status);
}

void EndWithoutExitHandlers() { endWithoutExitHandlers.store(true); }

}  // namespace player
