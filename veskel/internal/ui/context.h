// One frame of the engine: begin the frame in the image layers, ask the
// game for its logical screen size, keep the offscreen image (the game's
// screen) and the screen image (the window's back buffer) at their sizes,
// run the frame's updates with the before-update hooks, let the game draw,
// copy the offscreen image onto the screen scaled uniformly to the largest
// size that fits and centred, and end the frame.
//
//   ui::Context context(game, clock::Update, fatal, [] { /* per-tick input reset */ });
//   if (auto r = context.UpdateFrame(driver, 1280, 720, 1); !r) return r;
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "base/error.h"
#include "veskel/internal/graphicsdriver/draw_state.h"

namespace veskel::graphicsdriver {
class Graphics;
}
namespace veskel::hooks {
class FatalError;
}
namespace veskel::mipmap {
class Mipmap;
}

namespace veskel::ui {

class Game;

// The tick clock: the number of updates this frame runs at that rate.
using TickCounter = std::function<int64_t(int64_t tps)>;

struct ScaleAndOffsets {
  double Scale = 0;
  double X = 0;
  double Y = 0;
};

class Context {
 public:
  // `resetForTick` runs after every update (the per-tick input reset);
  // `ticks` gives each frame's update count; `fatal` is the run's stored
  // fatal error.
  Context(Game& game, TickCounter ticks, hooks::FatalError& fatal, std::function<void()> resetForTick);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // One frame with the clock's update count at the maximum ticks per
  // second (one per frame when `syncWithFPS`).
  base::Result<> UpdateFrame(graphicsdriver::Graphics& graphics, double outsideWidth, double outsideHeight,
                             double deviceScale, bool syncWithFPS = false);
  // Frames of exactly one update each without the clock: one, or two when
  // the driver needs a redraw after a resize.
  base::Result<> ForceUpdateFrame(graphicsdriver::Graphics& graphics, double outsideWidth, double outsideHeight,
                                  double deviceScale);
  base::Result<> UpdateFrameImpl(graphicsdriver::Graphics& graphics, int64_t updateCount, double outsideWidth,
                                 double outsideHeight, double deviceScale);

  // Called on the frame's thread just before each frame that has not failed
  // ends in the image layers (null: nothing).
  void SetBeforeFrameEnd(std::function<void()> f) { beforeFrameEnd_ = std::move(f); }

  ScaleAndOffsets ScreenScaleAndOffsets();
  // A window position in device-independent pixels in game coordinates;
  // NaN before the first frame.
  std::pair<double, double> AdjustPosition(double x, double y, double deviceScale);

 private:
  std::pair<int64_t, int64_t> layoutGame(double outsideWidth, double outsideHeight, double deviceScale);
  void drawGame(graphicsdriver::Graphics& graphics);
  // Ends the frame in the image layers.
  // Ends the frame in the image layers; `succeeded`: no step of it failed.
  base::Result<> endFrame(graphicsdriver::Graphics& graphics, bool succeeded);
  ScaleAndOffsets screenScaleAndOffsetsLocked() const;

  Game& game_;
  TickCounter ticks_;
  hooks::FatalError& fatal_;
  std::function<void()> resetForTick_;
  std::function<void()> beforeFrameEnd_;
  bool updateCalled_ = false;
  std::mutex m_;
  std::shared_ptr<mipmap::Mipmap> screen_;
  // Owned by the game's adapter.
  mipmap::Mipmap* offscreen_ = nullptr;
  double outsideWidth_ = 0;
  double outsideHeight_ = 0;
};

// The filter of the screen copy at scale s: nearest at whole-number
// scales, the screen filter above 1 and linear below (nearest when the
// screen filter is off).
graphicsdriver::Filter ScreenFilter(double s, bool screenFilterEnabled = true);

}  // namespace veskel::ui
