// The copy of the game's screen onto the window: scale, offsets, filter
// and direction, seen in a capture of the X screen, and the frames the
// context runs or skips.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicscommand/recording_graphics.h"
#include "veskel/internal/hooks/fatal_error.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/ui/context.h"
#include "veskel/internal/ui/frame_end_thread.h"
#include "veskel/internal/ui/game.h"
#include "veskel/internal/ui/run_testing.h"
#include "veskel/internal/ui/ui.h"
#include "veskel/window.h"

namespace veskel::ui {
namespace {

TEST(ScreenFilterTest, NearestAtWholeScalesScreenAboveOneLinearBelow) {
  struct Case {
    double s;
    graphicsdriver::Filter want;
  } cases[] = {
      {4.0 / 3.0, graphicsdriver::FilterScreen},  // 960x540 in 1280x720
      {2, graphicsdriver::FilterNearest},         // 640x360
      {1, graphicsdriver::FilterNearest},         // 480x720
      {0.5, graphicsdriver::FilterLinear},
      {0.75, graphicsdriver::FilterLinear},
      {3, graphicsdriver::FilterNearest},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenFilter(c.s), c.want) << c.s;
  EXPECT_EQ(ScreenFilter(1.5, false), graphicsdriver::FilterNearest);
}

// A game that must not be asked for anything.
class UntouchedGame final : public Game {
 public:
  void Draw() override { ADD_FAILURE() << "Draw"; }
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override {
    ADD_FAILURE() << "Layout";
    return {1, 1};
  }
  mipmap::Mipmap* NewOffscreenImage(int64_t, int64_t) override {
    ADD_FAILURE() << "NewOffscreenImage";
    return nullptr;
  }
  base::Result<> Update() override {
    ADD_FAILURE() << "Update";
    return {};
  }
};

TEST(ContextTest, AZeroOutsideSizeRunsNoFrame) {
  UntouchedGame game;
  hooks::FatalError fatal;
  int resets = 0;
  Context context(game, [](int64_t) { return int64_t{1}; }, fatal, [&] { ++resets; });
  graphicscommand::RecordingGraphics driver;
  for (auto [w, h] : {std::pair{0.0, 720.0}, {1280.0, 0.0}, {0.0, 0.0}}) {
    EXPECT_TRUE(context.UpdateFrame(driver, w, h, 1));
  }
  EXPECT_EQ(resets, 0);
  // Nothing reached the driver: no frame was begun or ended.
  EXPECT_TRUE(driver.Calls().empty());
  EXPECT_TRUE(std::isnan(context.AdjustPosition(10, 10, 1).first));
}

TEST(ContextTest, AStoredFatalErrorEndsTheFrameFirst) {
  UntouchedGame game;
  hooks::FatalError fatal;
  fatal.SetError(base::Error::New("opengl: read back failed"));
  Context context(game, [](int64_t) { return int64_t{1}; }, fatal, [] {});
  graphicscommand::RecordingGraphics driver;
  base::Result<> r = context.UpdateFrame(driver, 1280, 720, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "opengl: read back failed");
}

// A game of a fixed logical size that paints its screen red, or draws
// nothing at all.
class FillGame final : public Game {
 public:
  FillGame(int64_t w, int64_t h, bool paints) : w_(w), h_(h), paints_(paints) {}
  void Draw() override {
    if (paints_) mipmap::Fill(*offscreen_, 1, 0, 0, 1, 0, 0, static_cast<int>(w_), static_cast<int>(h_));
  }
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {w_, h_}; }
  mipmap::Mipmap* NewOffscreenImage(int64_t w, int64_t h) override {
    offscreen_ = mipmap::New(static_cast<int>(w), static_cast<int>(h));
    return offscreen_.get();
  }
  base::Result<> Update() override {
    if (failsUpdate) return base::Fail("game: update failed");
    return {};
  }
  bool failsUpdate = false;

 private:
  int64_t w_, h_;
  bool paints_;
  std::shared_ptr<mipmap::Mipmap> offscreen_;
};

// The draws of a frame. Into the screen: the clear only where the game's
// screen leaves bars, then the copy; a game that drew nothing gets the
// clear alone, which is what the copy of its transparent screen would
// leave. Into the game's screen: nothing, since the frame repeats the last
// one (the clear, and the game's fill that writes it over).
void ScreenDrawsChild(int64_t w, int64_t h, bool paints, size_t wantDraws) {
  FillGame game(w, h, paints);
  hooks::FatalError fatal;
  Context context(game, [](int64_t) { return int64_t{1}; }, fatal, [] {});
  graphicscommand::RecordingGraphics driver;
  mipmap::SetGraphicsDriver(&driver);
  const auto intoGameScreen = [&] {
    size_t n = 0;
    for (const graphicscommand::DrawTrianglesCall& d : driver.Draws()) n += !driver.ImageByID(d.Dst)->screen();
    return n;
  };
  // The second frame: the first also clears the new screen image.
  Check(context.UpdateFrame(driver, 1280, 720, 1).has_value(), "first frame");
  driver.ClearCalls();
  Check(context.UpdateFrame(driver, 1280, 720, 1).has_value(), "frame");
  std::vector<graphicscommand::DrawTrianglesCall> draws;
  for (const graphicscommand::DrawTrianglesCall& d : driver.Draws()) {
    if (driver.ImageByID(d.Dst)->screen()) draws.push_back(d);
  }
  CheckEq(draws.size(), wantDraws, "draws into the screen");
  CheckEq(intoGameScreen(), size_t{0}, "draws into the game's screen");
  for (const graphicscommand::DrawTrianglesCall& d : draws) {
    CheckEq(static_cast<int>(d.State.Mode), static_cast<int>(graphicsdriver::CompositeModeCopy), "mode");
  }
  CheckEq(driver.VertexUploads().size(), size_t{1}, "batches");
  if (!draws.empty() && driver.VertexUploads().size() == 1) {
    // The copy draws with a colour scale of 1; the clear, the engine's
    // white picture through a colour scale of 0.
    const graphicscommand::SetVerticesCall& batch = driver.VertexUploads()[0];
    const uint16_t first = batch.Indices[static_cast<size_t>(draws.back().IndexOffset)];
    const float scale = batch.Vertices[first * graphicsdriver::VertexFloatNum + 7];
    CheckEq(scale == 1, paints, "the last draw copies the game's screen");
  }
}

TEST(ContextTest, TheScreenIsClearedOnlyWhereTheGameLeavesBars) {
  EXPECT_CHILD_RUN([] { ScreenDrawsChild(960, 540, true, 1); });
  EXPECT_CHILD_RUN([] { ScreenDrawsChild(640, 360, true, 1); });
  EXPECT_CHILD_RUN([] { ScreenDrawsChild(480, 720, true, 2); });
  EXPECT_CHILD_RUN([] { ScreenDrawsChild(1920, 720, true, 2); });
  EXPECT_CHILD_RUN([] { ScreenDrawsChild(960, 540, false, 1); });
  EXPECT_CHILD_RUN([] { ScreenDrawsChild(480, 720, false, 1); });
}

// A thread that runs each call where it is made.
class InlineThread final : public thread::Thread {
 public:
  void Call(std::function<void()> f) override { f(); }
  void Loop() override {}
  void Stop() override {}
};

// The present that rides with a frame's closing flush: after a frame that
// succeeded, and after no other; a frame whose flush failed, or that failed
// before its end, ends with its error and shows nothing.
enum class FrameFailure { None, Flush, Update };

void PresentChild(FrameFailure failure) {
  FillGame game(64, 36, true);
  hooks::FatalError fatal;
  Context context(game, [](int64_t) { return int64_t{1}; }, fatal, [] {});
  graphicscommand::RecordingGraphics driver;
  mipmap::SetGraphicsDriver(&driver);
  auto rendering = std::make_shared<FrameEndThread>(std::make_shared<InlineThread>());
  graphicscommand::SetRenderingThread(rendering);
  int presents = 0;
  context.SetBeforeFrameEnd([&] { rendering->Arm([&] { ++presents; }); });
  Check(context.UpdateFrame(driver, 1280, 720, 1).has_value(), "first frame");
  CheckEq(rendering->Disarm(), true, "the first frame presented");
  if (failure == FrameFailure::Flush) driver.FailNext("Begin");
  game.failsUpdate = failure == FrameFailure::Update;
  const base::Result<> r = context.UpdateFrame(driver, 1280, 720, 1);
  CheckEq(r.has_value(), failure == FrameFailure::None, "the second frame succeeded");
  CheckEq(rendering->Disarm(), failure == FrameFailure::None, "the second frame presented");
  CheckEq(presents, failure == FrameFailure::None ? 2 : 1, "presents");
  graphicscommand::SetRenderingThread(nullptr);
}

TEST(ContextTest, AFramePresentsWithItsFlushOnlyWhenNeitherFailed) {
  EXPECT_CHILD_RUN([] { PresentChild(FrameFailure::None); });
  EXPECT_CHILD_RUN([] { PresentChild(FrameFailure::Flush); });
  EXPECT_CHILD_RUN([] { PresentChild(FrameFailure::Update); });
}

// A game that redraws a layer of its own every frame and never shows it:
// a fill and a sprite, and in the first two frames a second sprite, so the
// third frame's redraw repeats only a part of the last one. Its draw may
// fault after the layer's.
class LayerGame final : public Game {
 public:
  explicit LayerGame(bool faults) : faults_(faults) {
    sprite_->ReplacePixels(std::vector<uint8_t>(4 * 4 * 4, 255), 0, 0, 4, 4);
  }
  void Draw() override {
    ++frame_;
    mipmap::Fill(*layer_, 0, 0, 1, 1, 0, 0, 8, 8);
    drawSprite(0);
    if (frame_ < 3) drawSprite(4);
    if (faults_ && frame_ == 3) throw std::runtime_error("draw failed");
  }
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {64, 36}; }
  mipmap::Mipmap* NewOffscreenImage(int64_t w, int64_t h) override {
    offscreen_ = mipmap::New(static_cast<int>(w), static_cast<int>(h));
    return offscreen_.get();
  }
  base::Result<> Update() override { return {}; }

 private:
  void drawSprite(float x) {
    layer_->DrawQuad(*sprite_, {0, 0, 4, 4, 1, 0, 0, 1, x, 0, 1, 1, 1, 1}, affine::Identity(),
                     {.DstRegion = {0, 0, 8, 8}}, true);
  }
  bool faults_;
  int frame_ = 0;
  std::shared_ptr<mipmap::Mipmap> offscreen_;
  std::shared_ptr<mipmap::Mipmap> layer_ = mipmap::New(8, 8);
  std::shared_ptr<mipmap::Mipmap> sprite_ = mipmap::New(4, 4);
};

// What the image layer held back of a frame reaches the driver with that
// frame, whether the frame ends normally or by a fault: the frame's
// textures (what the internal images' dump shows) are what it drew.
void HeldDrawsChild(bool faults) {
  LayerGame game(faults);
  hooks::FatalError fatal;
  Context context(game, [](int64_t) { return int64_t{1}; }, fatal, [] {});
  graphicscommand::RecordingGraphics driver;
  mipmap::SetGraphicsDriver(&driver);
  for (int frame = 1; frame <= 2; ++frame) Check(context.UpdateFrame(driver, 1280, 720, 1).has_value(), "frame");
  driver.ClearCalls();
  bool faulted = false;
  try {
    Check(context.UpdateFrame(driver, 1280, 720, 1).has_value(), "third frame");
  } catch (const std::runtime_error&) {
    faulted = true;
  }
  CheckEq(faulted, faults, "the third frame faulted");
  size_t intoLayers = 0;
  for (const graphicscommand::DrawTrianglesCall& d : driver.Draws()) intoLayers += !driver.ImageByID(d.Dst)->screen();
  Check(intoLayers >= 2, "the layer's fill and sprite reached the driver in their frame");
  // A frame more, so that nothing held is left to go down when the images
  // go, between frames.
  Check(context.UpdateFrame(driver, 1280, 720, 1).has_value(), "fourth frame");
}

TEST(ContextTest, DrawsHeldBackInAFrameReachTheDriverWithIt) {
  EXPECT_CHILD_RUN([] { HeldDrawsChild(false); });
  EXPECT_CHILD_RUN([] { HeldDrawsChild(true); });
}

// The window is at (320, 120), 1280x720, on the 1920x1080 screen.
constexpr int kWindowX = 320;
constexpr int kWindowY = 120;

struct Layout {
  int64_t w, h;
  double s, ox, oy;
};

void CaptureChild(Layout l) {
  PlayerWindow();
  ScriptGame game(l.w, l.h);
  CurrentState().UI.SetTickCounter([](int64_t) { return int64_t{1}; });
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    if (tick != 4) return {};
    ScaleAndOffsets so = CurrentState().UI.FrameContext()->ScreenScaleAndOffsets();
    CheckEq(so.Scale, l.s, "scale");
    CheckEq(so.X, l.ox, "x offset");
    CheckEq(so.Y, l.oy, "y offset");
    // The frames before this tick are on the screen.
    std::optional<Capture> c = CaptureScreen();
    Check(c.has_value(), "capture");
    if (c) {
      auto at = [&](double gx, double gy) {
        return c->At(kWindowX + static_cast<int>(l.ox + gx * l.s), kWindowY + static_cast<int>(l.oy + gy * l.s));
      };
      const double w = static_cast<double>(l.w);
      const double h = static_cast<double>(l.h);
      CheckEq(at(w / 4, h * 0.6), uint32_t{0xff0000}, "red left half");
      CheckEq(at(w * 3 / 4, h / 2), uint32_t{0x0000ff}, "blue right half");
      // The right way up: the white square is in the top-left corner.
      CheckEq(at(h / 10, h / 10), uint32_t{0xffffff}, "white square at the top left");
      CheckEq(at(h / 10, h - h / 10), uint32_t{0xff0000}, "red at the bottom left");
      // Bars where the screen is wider or taller than the game.
      if (l.ox > 0) {
        CheckEq(c->At(kWindowX + static_cast<int>(l.ox / 2), kWindowY + 360), uint32_t{0}, "left bar");
        CheckEq(c->At(kWindowX + 1280 - static_cast<int>(l.ox / 2), kWindowY + 360), uint32_t{0}, "right bar");
      }
      if (l.oy > 0) {
        CheckEq(c->At(kWindowX + 640, kWindowY + static_cast<int>(l.oy / 2)), uint32_t{0}, "top bar");
        CheckEq(c->At(kWindowX + 640, kWindowY + 720 - static_cast<int>(l.oy / 2)), uint32_t{0}, "bottom bar");
      }
      // Near the window's bottom-right corner: the game's picture or a bar
      // (the last pixels of a filtered copy blend with the image's border).
      CheckEq(c->At(kWindowX + 1275, kWindowY + 715), l.ox > 0 || l.oy > 0 ? uint32_t{0} : uint32_t{0x0000ff},
              "bottom-right corner");
    }
    RequestClose();
    return {};
  };
  Check(RunGame(game).has_value(), "RunGame");
}

TEST(CompositionTest, TheGameIsScaledAndCentredOnTheWindow) {
#ifdef _WIN32
  GTEST_SKIP() << "the capture reads the X screen";
#endif
  EXPECT_CHILD_RUN([] { CaptureChild({960, 540, 4.0 / 3.0, 0, 0}); });
  EXPECT_CHILD_RUN([] { CaptureChild({640, 360, 2, 0, 0}); });
  EXPECT_CHILD_RUN([] { CaptureChild({480, 720, 1, 400, 0}); });
  // Taller than the window's shape: bars above and below; smaller scale.
  EXPECT_CHILD_RUN([] { CaptureChild({1920, 720, 2.0 / 3.0, 0, 120}); });
}

}  // namespace
}  // namespace veskel::ui
