// The screenshot key, a developer aid in every run: when the environment
// variable VESKEL_SCREENSHOT_KEY names a key ("F12", any case), each press
// of that key saves the game's screen, at its logical size and without the
// window's bars, as "screenshot_<local time>.png" in the working folder.
//
// The run loop calls it around the game:
//   game.Update(); dumper.Update();                 // per tick, after a successful Update
//   game.Draw(screen); dumper.Dump(readScreen);     // per frame
//
// Holding the key takes one screenshot; the next needs a release and a
// press. A screenshot that cannot be saved is reported on standard error
// and the game goes on.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace veskel::screenshot {

// The game's screen: premultiplied RGBA, rows top to bottom.
struct ScreenPixels {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
};

// Reads the game's screen as the game has just drawn it.
using ReadScreen = std::function<base::Result<ScreenPixels>()>;

struct Options {
  // Whether the watched key (an engine key number) is down, as the game
  // sees it.
  std::function<bool(int key)> IsKeyPressed;
  // The environment; std::getenv when not given.
  std::function<const char*(const char*)> Getenv;
  // The local time of a screenshot; the clock when not given.
  std::function<std::tm()> Now;
  // Where messages go; standard error when not given.
  std::function<void(std::string_view)> Log;
  // The folder the files go to; the working folder when empty.
  std::string Folder;
};

class Dumper {
 public:
  explicit Dumper(Options options);

  // After each successful game Update: the first call reads the
  // environment; a new press of the key makes a screenshot due.
  void Update();
  // After the game's Draw: saves the due screenshot. A transparent screen
  // keeps its alpha; any other is written over black, opaque everywhere.
  void Dump(const ReadScreen& readScreen, bool transparent = false);

 private:
  base::Result<> takeScreenshot(const ReadScreen& readScreen, bool transparent);

  Options options_;
  bool started_ = false;
  std::optional<int> key_;
  int64_t keyCount_ = 0;
  bool toTakeScreenshot_ = false;
};

// The first of "<prefix><time><suffix>", "<prefix><time>_1<suffix>",
// "<prefix><time>_2<suffix>" ... that names no file in `folder` (the
// working folder when empty). The time is fourteen digits: year, month,
// day, hour on the 12-hour clock, minute, second.
base::Result<std::string> AvailableFilename(const std::string& folder, std::string_view prefix,
                                            std::string_view suffix, const std::tm& now);

// `pixels` as a PNG file.
base::Result<> WritePNG(const std::string& path, const ScreenPixels& pixels, bool transparent);

// The local time now.
std::tm LocalTimeNow();

}  // namespace veskel::screenshot
