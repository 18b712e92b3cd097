/*
 * Shows a still test picture through the engine's run loop, optionally for a limited number of
 * frames. RunDemo sets up the window before RunGame starts. Draw counts frames, and Update ends
 * the run with a sentinel error that RunDemo turns back into success.
 */
#include "veskel/demo.h"

#include <memory>

#include "veskel/image.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace veskel {
namespace {

// The end of a demo that shows a fixed number of frames.
const base::Error& demoDone() {
  static const base::Error err = base::Error::New("veskel: the demo's frames are shown");
  return err;
}

class Demo final : public Game {
 public:
  explicit Demo(const DemoOptions& options) : options_(options) {}

  base::Result<> Update() override {
    if (options_.Frames > 0 && frames_ >= options_.Frames) return std::unexpected(demoDone());
    return {};
  }

  void Draw(Image& screen) override {
    ++frames_;
    auto [w, h] = screen.Size();
    // Later fills cover earlier ones. At 960 x 540 the square is 108 pixels a side and the band
    // starts at y = 486.
    fill(screen, {0, 0, w / 2, h}, {0xffff, 0, 0, 0xffff});
    fill(screen, {w / 2, 0, w, h}, {0, 0, 0xffff, 0xffff});
    fill(screen, {0, 0, h / 5, h / 5}, {0xffff, 0xffff, 0xffff, 0xffff});
    fill(screen, {0, h - h / 10, w, h}, {0, 0xffff, 0, 0xffff});
  }

  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {options_.Width, options_.Height}; }

 private:
  static void fill(Image& screen, const Rectangle& r, RGBA64 colour) { screen.SubImage(r)->Fill(colour); }

  DemoOptions options_;
  int64_t frames_ = 0;
};

}  // namespace

base::Result<> RunDemo(const DemoOptions& options) {
  SetWindowTitle("Veskel");
  SetWindowResizingMode(WindowResizingModeOnlyFullscreenEnabled);
  SetWindowSizeLimits(480, 270, -1, -1);
  SetWindowSize(1280, 720);
  Demo demo(options);
  base::Result<> r = RunGame(demo);
  // Only the demo's own end becomes success; other errors reach the caller.
  if (!r && r.error().Is(demoDone())) return {};
  return r;
}

}  // namespace veskel
