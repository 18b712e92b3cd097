/*
 * Checks the built-in images in two ways. The first test reads and decodes each listed file
 * straight from the table, without making engine images, and compares its size. The second goes
 * through Get inside a frame and covers the cache, the pixels and the stop on an unknown name.
 */
#include "internal/assets/embedded/embedded.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "internal/assets/png.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace embedded {
namespace {

// Initialised before main runs, so the environment is added before the tests start.
const auto* const environment = veskel::glframe::AddEnvironment();

TEST(Embedded, EveryBuiltInImageHasItsSize) {
  struct Case {
    std::vector<std::string> names;
    int64_t w, h;
  };
  const Case cases[] = {
      {{"splash_quorvane", "splash_veskel"}, 1920, 1080},
      {{"loading"}, 128, 16},
      {{"arrow_left", "arrow_right"}, 15, 28},
      {{"close", "close_on"}, 40, 40},
      {{"icon_settings", "icon_settings_on"}, 12, 12},
      {{"icon_moregames", "icon_moregames_on"}, 17, 17},
      {{"menu_home", "menu_home_on", "menu_camera", "menu_camera_on", "menu_settings", "menu_settings_on"}, 18, 18},
      {{"warning_header_bg"}, 540, 120},
      {{"keyboard_cancel", "keyboard_cancel_pressed", "gamepad_bottom", "gamepad_bottom_pressed", "gamepad_right",
        "gamepad_right_pressed", "psgamepad_bottom", "psgamepad_bottom_pressed", "psgamepad_right",
        "psgamepad_right_pressed", "xbgamepad_bottom", "xbgamepad_bottom_pressed", "xbgamepad_right",
        "xbgamepad_right_pressed"},
       48, 48},
  };
  // A missing or undecodable file ends the test at once, as there would be nothing to measure,
  // while a wrong size is reported and the loop goes on.
  for (const Case& c : cases) {
    for (const std::string& name : c.names) {
      auto bytes = ReadFile("images/" + name + ".png");
      ASSERT_TRUE(bytes) << name;
      auto decoded = assets::DecodePNG(*bytes);
      ASSERT_TRUE(decoded) << name << ": " << decoded.error().Message();
      EXPECT_EQ(decoded->Bounds(), (veskel::Rectangle{0, 0, c.w, c.h})) << name;
    }
  }
}

TEST(Embedded, GetDecodesOnceAndStopsOnAnUnknownName) {
  veskel::glframe::Frame frame;
  auto logo = Get("splash_veskel");
  // This compares the pointers, not the pixels: the second call must return the very same image.
  EXPECT_EQ(Get("splash_veskel"), logo);
  EXPECT_EQ(logo->Size(), (std::pair<int64_t, int64_t>{1920, 1080}));
  // The logo's corner is its opaque background.
  EXPECT_EQ(logo->At(0, 0).A, 255);
  // The path appears twice because Get puts its own prefix before the error from ReadFile.
  EXPECT_EQ(base::PanicMessage([] { (void)Get("nothing"); }),
            "embedded: ReadFile error: images/nothing.png: open images/nothing.png: file does not exist");
}

}  // namespace
}  // namespace embedded
