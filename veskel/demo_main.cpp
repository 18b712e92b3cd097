// The engine demo: runs the engine's demo game (veskel/demo.h) in a 1280x720
// window titled "Veskel" until the window is closed. "--frames N" exits
// after N frames; "--layout WxH" sets the demo's logical screen size.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "base/fatal.h"
#include "veskel/demo.h"

namespace {

std::optional<long long> parsePositive(std::string_view text) {
  long long v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v <= 0) return std::nullopt;
  return v;
}

// The options of the command line; none when it is invalid.
std::optional<veskel::DemoOptions> parseArgs(int argc, char** argv) {
  veskel::DemoOptions options;
  for (int i = 1; i < argc; i++) {
    if (i + 1 >= argc) return std::nullopt;
    std::string_view flag = argv[i];
    std::string_view value = argv[++i];
    if (flag == "--frames") {
      std::optional<long long> n = parsePositive(value);
      if (!n) return std::nullopt;
      options.Frames = *n;
    } else if (flag == "--layout") {
      size_t x = value.find('x');
      if (x == std::string_view::npos) return std::nullopt;
      std::optional<long long> w = parsePositive(value.substr(0, x));
      std::optional<long long> h = parsePositive(value.substr(x + 1));
      if (!w || !h) return std::nullopt;
      options.Width = *w;
      options.Height = *h;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<veskel::DemoOptions> options = parseArgs(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: player [--frames N] [--layout WxH]\n");
    return 2;
  }
  try {
    if (base::Result<> shown = veskel::RunDemo(*options); !shown) {
      std::fprintf(stderr, "player: %s\n", shown.error().Message().c_str());
      return 1;
    }
  } catch (const base::Panic& p) {
    std::fprintf(stderr, "player: %s\n", p.what());
    return 1;
  }
  return 0;
}
