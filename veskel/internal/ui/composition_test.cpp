// The copy of the game's screen onto the window: scale, offsets, filter
// and direction, seen in a capture of the X screen, and the frames the
// context runs or skips.
#include <gtest/gtest.h>

#include <cmath>

#include "veskel/internal/graphicscommand/recording_graphics.h"
#include "veskel/internal/hooks/fatal_error.h"
#include "veskel/internal/ui/context.h"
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
