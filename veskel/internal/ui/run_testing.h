// Test support of the run loop's tests (not product code): runs in a
// process of their own, a scripted game and a capture of the X screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/child_run.h"
#include "base/format.h"
#include "veskel/image.h"
#include "veskel/run.h"

namespace veskel {

// What a child run found wrong.
void Check(bool ok, const std::string& what);
template <class T>
  requires std::is_arithmetic_v<T>
std::string Show(T v) {
  return std::to_string(v);
}
inline std::string Show(const std::string& s) { return base::Sprintf("%q", s); }
template <class A, class B>
std::string Show(const std::pair<A, B>& p) {
  return "(" + Show(p.first) + ", " + Show(p.second) + ")";
}
template <class A, class B>
void CheckEq(const A& got, const B& want, const char* what) {
  if (!(got == want)) Check(false, std::string(what) + ": got " + Show(got) + ", want " + Show(want));
}
// Reports the failures on standard error and exits: 0 when there were none.
[[noreturn]] void Finish();

// Runs `child` in a process of its own (base::ExpectChildRun); the test
// passes when it finds nothing wrong and the process ends normally (a
// fault or a hang of the engine's exit path fails it as well). A failing
// run's report shows how its process ended and all it printed, the
// failures that Finish wrote among it.
#define EXPECT_CHILD_RUN(child) \
  ::base::ExpectChildRun([&] { ((child)(), ::veskel::Finish()); }, __FILE__, __LINE__)

// A game that draws the demo's picture (left half red, right half blue,
// a white square of a fifth of the height in the top-left corner) at a
// fixed logical size and runs a script per tick and per frame.
class ScriptGame : public Game {
 public:
  ScriptGame(int64_t w, int64_t h) : w_(w), h_(h) {}
  std::function<base::Result<>(int64_t tick)> onUpdate;
  std::function<void(int64_t frame)> onDraw;
  std::atomic<int64_t> updates{0};
  std::atomic<int64_t> draws{0};
  std::pair<int64_t, int64_t> layout{0, 0};

  base::Result<> Update() override;
  void Draw(Image& screen) override;
  std::pair<int64_t, int64_t> Layout(int64_t ow, int64_t oh) override;

 private:
  int64_t w_, h_;
};

// The player's window rules: only fullscreen resizes, at least 480x270,
// 1280x720.
void PlayerWindow();
// Asks the running window to close, as its close button does.
void RequestClose();

// The X screen as xwd captures it, 0xRRGGBB per pixel.
struct Capture {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]; }
};
// None (with the reason on standard error) when xwd fails.
std::optional<Capture> CaptureScreen();

}  // namespace veskel
