// Engine demo: opens a 1280x720 window titled "Veskel" and clears it to a
// slowly changing colour at 60 frames per second until the window is closed
// or Escape is pressed. "--frames N" exits after N frames.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "veskel/demo.h"

namespace {

// The frame limit of "--frames N"; no value means run until closed; an
// invalid command line yields -1.
long long parseFrames(int argc, char** argv) {
  long long frames = 0;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--frames") != 0 || i + 1 >= argc) {
      return -1;
    }
    const char* text = argv[++i];
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, frames);
    if (ec != std::errc() || ptr != end || frames <= 0) {
      return -1;
    }
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  long long maxFrames = parseFrames(argc, argv);
  if (maxFrames < 0) {
    std::fprintf(stderr, "usage: player [--frames N]\n");
    return 2;
  }

  if (base::Result<> shown = veskel::RunDemo(maxFrames); !shown) {
    std::fprintf(stderr, "player: %s\n", shown.error().Message().c_str());
    return 1;
  }
  return 0;
}
