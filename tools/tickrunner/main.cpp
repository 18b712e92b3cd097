// tickrunner [-start ROOM,X,Y[,DIR]] [-keys SCRIPT] DATA_FOLDER TICKS
//            [PROGRESS_FILE [SAVE_FILE]]: runs the game of the data folder
// (or of the saved progress) for TICKS ticks without a window, prints its
// switches, variables and items, and writes the saved game at the end to
// SAVE_FILE when one is given. -start puts the player in another
// room and tile after the first tick; -keys holds keys at chosen ticks ("enter@30,
// left@40+8": tickrunner.h). Exit status 1 on an error, 2 on bad arguments.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "internal/gamestate/interpreter_pool.h"
#include "tools/tickrunner/tickrunner.h"

namespace {

constexpr const char* Usage =
    "usage: tickrunner [-start ROOM,X,Y[,DIR]] [-keys SCRIPT] DATA_FOLDER TICKS [PROGRESS_FILE [SAVE_FILE]]\n";

int BadArguments(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
  std::fputs(Usage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tools::tickrunner::Options options;
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "-start" || arg == "-keys") && i + 1 < argc) {
      const std::string_view value = argv[++i];
      if (arg == "-start") {
        base::Result<tools::tickrunner::Start> start = tools::tickrunner::ParseStart(value);
        if (!start) return BadArguments(start.error().Message());
        options.StartAt = *start;
      } else {
        base::Result<std::vector<tools::tickrunner::KeyPress>> keys = tools::tickrunner::ParseKeys(value);
        if (!keys) return BadArguments(keys.error().Message());
        options.Keys = *std::move(keys);
      }
      continue;
    }
    positional.push_back(arg);
  }
  int64_t ticks = 0;
  const std::string_view count = positional.size() >= 2 ? positional[1] : "";
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), ticks);
  if (positional.size() < 2 || positional.size() > 4 || error != std::errc() ||
      end != count.data() + count.size() || ticks < 0) {
    return BadArguments("");
  }
  options.DataFolder = positional[0];
  options.Ticks = ticks;
  if (positional.size() >= 3) options.ProgressFile = positional[2];
  gamestate::InterpreterPool interpreters;
  base::Result<tools::tickrunner::Report> report = tools::tickrunner::RunGame(options, interpreters);
  if (!report) {
    std::fprintf(stderr, "%s\n", report.error().Message().c_str());
    return 1;
  }
  std::fputs(tools::tickrunner::Format(*report).c_str(), stdout);
  if (positional.size() == 4) {
    const std::string path(positional[3]);
    std::ofstream out(path, std::ios::binary);
    out.write(report->SavedGame.data(), static_cast<std::streamsize>(report->SavedGame.size()));
    if (!out) {
      std::fprintf(stderr, "tickrunner: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
