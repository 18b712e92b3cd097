#include "veskel/internal/ui/context.h"

#include <cmath>
#include <limits>

#include "base/fatal.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/hooks/fatal_error.h"
#include "veskel/internal/hooks/hooks.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/ui/game.h"

namespace veskel::ui {

Context::Context(Game& game, TickCounter ticks, hooks::FatalError& fatal, std::function<void()> resetForTick)
    : game_(game), ticks_(std::move(ticks)), fatal_(fatal), resetForTick_(std::move(resetForTick)) {}

Context::~Context() {
  if (screen_) screen_->MarkDisposed();
}

base::Result<> Context::UpdateFrame(graphicsdriver::Graphics& graphics, double outsideWidth, double outsideHeight,
                                    double deviceScale, bool syncWithFPS) {
  const int64_t count = ticks_(syncWithFPS ? SyncWithFPS : DefaultTPS);
  return UpdateFrameImpl(graphics, count, outsideWidth, outsideHeight, deviceScale);
}

base::Result<> Context::ForceUpdateFrame(graphicsdriver::Graphics& graphics, double outsideWidth,
                                         double outsideHeight, double deviceScale) {
  const int frames = graphics.NeedsRedrawAfterResize() ? 2 : 1;
  for (int i = 0; i < frames; ++i) {
    if (base::Result<> r = UpdateFrameImpl(graphics, 1, outsideWidth, outsideHeight, deviceScale); !r) return r;
  }
  return {};
}

base::Result<> Context::UpdateFrameImpl(graphicsdriver::Graphics& graphics, int64_t updateCount,
                                        double outsideWidth, double outsideHeight, double deviceScale) {
  if (std::optional<base::Error> err = fatal_.Error()) return std::unexpected(*err);
  if (outsideWidth == 0 || outsideHeight == 0) return {};
  if (base::Result<> r = mipmap::BeginFrame(graphics); !r) return r;

  base::Result<> result;
  try {
    result = [&]() -> base::Result<> {
      layoutGame(outsideWidth, outsideHeight, deviceScale);
      if (!updateCalled_ && updateCount == 0) {
        updateCount = 1;
        updateCalled_ = true;
      }
      for (int64_t i = 0; i < updateCount; ++i) {
        if (base::Result<> r = hooks::RunBeforeUpdateHooks(); !r) return r;
        if (base::Result<> r = game_.Update(); !r) return r;
        if (std::optional<base::Error> err = fatal_.Error()) return std::unexpected(*err);
        resetForTick_();
      }
      drawGame(graphics);
      return {};
    }();
  } catch (...) {
    // The frame still ends, so the image layers' frame lock is held again
    // for whoever handles the fault, with the draws held back for a redraw
    // (a later operation on them would wait for the lock).
    mipmap::EndFrameAfterFault(graphics);
    throw;
  }
  base::Result<> ended = endFrame(graphics, result.has_value());
  if (!result) return result;
  return ended;
}

base::Result<> Context::endFrame(graphicsdriver::Graphics& graphics, bool succeeded) {
  // A frame that failed ends with its error, shown by nothing.
  return mipmap::EndFrame(graphics, succeeded ? beforeFrameEnd_ : nullptr);
}

std::pair<int64_t, int64_t> Context::layoutGame(double outsideWidth, double outsideHeight, double deviceScale) {
  std::lock_guard lock(m_);
  outsideWidth_ = outsideWidth;
  outsideHeight_ = outsideHeight;
  auto [w, h] = game_.Layout(static_cast<int64_t>(outsideWidth), static_cast<int64_t>(outsideHeight));
  if (w < 1 || h < 1) base::Fatal("ui: Layout must return positive numbers");

  const auto sw = static_cast<int>(outsideWidth * deviceScale);
  const auto sh = static_cast<int>(outsideHeight * deviceScale);
  if (screen_ && (screen_->Width() != sw || screen_->Height() != sh)) {
    screen_->MarkDisposed();
    screen_.reset();
  }
  if (!screen_) screen_ = mipmap::NewScreenFramebufferMipmap(sw, sh);

  // The adapter releases the replaced offscreen image as it makes the new one.
  if (offscreen_ && (offscreen_->Width() != w || offscreen_->Height() != h)) {
    offscreen_ = nullptr;
  }
  if (!offscreen_) {
    offscreen_ = game_.NewOffscreenImage(w, h);
    offscreen_->SetIndependent(true);
  }
  return {w, h};
}

graphicsdriver::Filter ScreenFilter(double s, bool screenFilterEnabled) {
  if (!screenFilterEnabled || std::floor(s) == s) return graphicsdriver::FilterNearest;
  return s > 1 ? graphicsdriver::FilterScreen : graphicsdriver::FilterLinear;
}

void Context::drawGame(graphicsdriver::Graphics& graphics) {
  // The offscreen image is cleared every frame: it never needs mipmaps.
  offscreen_->SetVolatile(true);
  // A frame that draws what the last one drew leaves the offscreen image
  // as it is (the image layer holds back a redraw that repeats the last).
  mipmap::Fill(*offscreen_, 0, 0, 0, 0, 0, 0, offscreen_->Width(), offscreen_->Height());
  const uint64_t cleared = offscreen_->Writes();
  game_.Draw();

  const ScaleAndOffsets so = ScreenScaleAndOffsets();
  const double s = so.Scale;
  double d = s;
  double ty = so.Y;
  switch (graphicsdriver::YDirection dir = graphics.FramebufferYDirection()) {
    case graphicsdriver::YDirection::Downward:
      break;
    case graphicsdriver::YDirection::Upward:
      d = -s;
      ty = static_cast<double>(offscreen_->Height()) * s + so.Y;
      break;
    default:
      base::Fatalf("ui: invalid y-direction: %d", static_cast<int>(dir));
  }
  // A game that drew nothing left its screen transparent black: the copy
  // below would write transparent black into every pixel the clear does,
  // so the clear alone composes the frame (an empty screen, such as a
  // loading one, then costs a clear instead of a filtered copy).
  if (offscreen_->Writes() == cleared) {
    mipmap::Fill(*screen_, 0, 0, 0, 0, 0, 0, screen_->Width(), screen_->Height());
    return;
  }
  // Offsets of 0 on both sides: the game's screen fills the window's, and
  // the copy below writes every pixel of it in copy mode, so clearing it
  // first would change nothing (the clear is for the bars).
  const bool barless = so.X == 0 && so.Y == 0;
  if (graphics.NeedsClearingScreen() && !barless) {
    mipmap::Fill(*screen_, 0, 0, 0, 0, 0, 0, screen_->Width(), screen_->Height());
  }
  const auto ow = static_cast<float>(offscreen_->Width());
  const auto oh = static_cast<float>(offscreen_->Height());
  std::span<float> v = graphicsdriver::QuadVertices(0, 0, ow, oh, static_cast<float>(s), 0, 0, static_cast<float>(d),
                                                    static_cast<float>(so.X), static_cast<float>(ty), 1, 1, 1, 1);
  screen_->DrawTriangles({.Sources = {offscreen_}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                         {.Mode = graphicsdriver::CompositeModeCopy,
                          .Filter = ScreenFilter(s),
                          .Address = graphicsdriver::AddressUnsafe,
                          .DstRegion = {0, 0, static_cast<float>(screen_->Width()),
                                        static_cast<float>(screen_->Height())}},
                         true);
}

ScaleAndOffsets Context::ScreenScaleAndOffsets() {
  std::lock_guard lock(m_);
  return screenScaleAndOffsetsLocked();
}

ScaleAndOffsets Context::screenScaleAndOffsetsLocked() const {
  if (!screen_ || !offscreen_) return {};
  const double sw = screen_->Width();
  const double sh = screen_->Height();
  const double ow = offscreen_->Width();
  const double oh = offscreen_->Height();
  const double s = std::min(sw / ow, sh / oh);
  return {s, (sw - ow * s) * 0.5, (sh - oh * s) * 0.5};
}

std::pair<double, double> Context::AdjustPosition(double x, double y, double deviceScale) {
  const ScaleAndOffsets so = ScreenScaleAndOffsets();
  if (so.Scale == 0) return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  return {(x * deviceScale - so.X) / so.Scale, (y * deviceScale - so.Y) / so.Scale};
}

}  // namespace veskel::ui
