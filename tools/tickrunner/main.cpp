// tickrunner DATA_FOLDER TICKS [PROGRESS_FILE [SAVE_FILE]]: runs the game of
// the data folder (or of the saved progress) for TICKS ticks without a
// window, prints its switches and variables, and writes the saved game at
// the end to SAVE_FILE when one is given. Exit status 1 on an error, 2 on
// bad arguments.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "internal/gamestate/interpreter_pool.h"
#include "tools/tickrunner/tickrunner.h"

int main(int argc, char** argv) {
  int64_t ticks = 0;
  const std::string_view count = argc >= 3 ? argv[2] : "";
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), ticks);
  if (argc < 3 || argc > 5 || error != std::errc() || end != count.data() + count.size() || ticks < 0) {
    std::fputs("usage: tickrunner DATA_FOLDER TICKS [PROGRESS_FILE [SAVE_FILE]]\n", stderr);
    return 2;
  }
  gamestate::InterpreterPool interpreters;
  base::Result<tools::tickrunner::Report> report =
      tools::tickrunner::RunGame({argv[1], ticks, argc >= 4 ? argv[3] : ""}, interpreters);
  if (!report) {
    std::fprintf(stderr, "%s\n", report.error().Message().c_str());
    return 1;
  }
  std::fputs(tools::tickrunner::Format(*report).c_str(), stdout);
  if (argc == 5) {
    std::ofstream out(argv[4], std::ios::binary);
    out.write(report->SavedGame.data(), static_cast<std::streamsize>(report->SavedGame.size()));
    if (!out) {
      std::fprintf(stderr, "tickrunner: cannot write %s\n", argv[4]);
      return 1;
    }
  }
  return 0;
}
