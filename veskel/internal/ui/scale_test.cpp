// A monitor with a device scale of 1.5, made through the X resource
// Xft.dpi (144 dots per inch), which the window system reads as it starts.
// It changes the X screen's resources for a moment, so it runs only as its
// own test (veskel_ui_scale), which runs alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "veskel/internal/platform/testing.h"
#include "veskel/internal/platform/window.h"
#include "veskel/internal/ui/run_testing.h"
#include "veskel/internal/ui/ui.h"
#include "veskel/window.h"

namespace veskel {
namespace {

void ScaleChild() {
  std::unique_ptr<platform::XResources> resources = platform::SetXResourcesForTesting("Xft.dpi:\t144\n");
  Check(resources != nullptr, "X resources set");
  // Starting the window system reads the resources; then they go again.
  std::pair<int64_t, int64_t> screen = ScreenSizeInFullscreen();
  resources.reset();
  CheckEq(screen, std::pair<int64_t, int64_t>{1280, 720}, "screen size in DIP");
  CheckEq(DeviceScaleFactor(), 1.5, "device scale");

  PlayerWindow();
  ScriptGame game(960, 540);
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return int64_t{1}; });
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    if (tick == 2) {
      CheckEq(WindowSize(), std::pair<int64_t, int64_t>{1280, 720}, "window size in DIP");
      CheckEq(game.layout, std::pair<int64_t, int64_t>{1280, 720}, "outside size in DIP");
      CheckEq(ui::CurrentState().UI.FrameContext()->ScreenScaleAndOffsets().Scale, 2.0, "copy scale on 1920x1080 pixels");
      RequestClose();
    }
    return {};
  };
  std::pair<int, int> pixels;
  game.onDraw = [&](int64_t) { pixels = ui::CurrentState().UI.Window()->FramebufferSize(); };
  Check(RunGame(game).has_value(), "RunGame");
  CheckEq(pixels, std::pair<int, int>{1920, 1080}, "window size in pixels");
}

TEST(DeviceScaleTest, XftDpiScalesTheWindow) {
#ifdef _WIN32
  GTEST_SKIP() << "X resources only";
#endif
  if (std::getenv("VESKEL_UI_SCALE_TEST") == nullptr) GTEST_SKIP() << "runs as veskel_ui_scale";
  EXPECT_CHILD_RUN(ScaleChild);
}

}  // namespace
}  // namespace veskel
