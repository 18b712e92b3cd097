// The key guide's picture by device, gamepad make and button style.
#include "internal/ui2/button_guide.h"

#include <gtest/gtest.h>

#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

// Registered during static initialisation, before the first test runs.
const auto* const guideGlEnvironment = veskel::glframe::AddEnvironment();

class ButtonGuideTest : public WidgetTest {
 protected:
  // The built-in image the guide draws now, or none.
  const veskel::Image* Drawn(ButtonGuideImage& guide) {
    // A fresh canvas for each call, so the count below covers this draw alone.
    RecordingCanvas canvas(960, 540);
    guide.Draw(canvas);
    if (canvas.Draws().empty()) return nullptr;
    EXPECT_EQ(canvas.Draws().size(), 1u);
    // Kept for checks of the transform; it stays as it was when nothing is drawn.
    last = canvas.Draws()[0];
    return canvas.Draws()[0].Source;
  }
  // Pictures are compared by address, which needs the same name to give the same image.
  const veskel::Image* BuiltIn(std::string_view name) { return images.BuiltInImage(name).get(); }
  Draw last;
};

TEST(ButtonGuideNamesTest, APictureForEachMakeAndFaceButton) {
  using input::StandardGamepadButtonRightBottom, input::StandardGamepadButtonRightRight;
  struct Case {
    input::GamepadType type;
    input::StandardGamepadButton button;
    bool pressed;
    const char* want;
  };
  // Right and bottom have pictures, with no prefix for the makes that lack one; the top button
  // must give an empty name even for a known make.
  const Case cases[] = {
      {input::GamepadTypePlayStation, StandardGamepadButtonRightRight, false, "psgamepad_right"},
      {input::GamepadTypePlayStation, StandardGamepadButtonRightBottom, true, "psgamepad_bottom_pressed"},
      {input::GamepadTypeXbox, StandardGamepadButtonRightBottom, false, "xbgamepad_bottom"},
      {input::GamepadTypeXbox, StandardGamepadButtonRightRight, true, "xbgamepad_right_pressed"},
      {input::GamepadTypeNintendoSwitch, StandardGamepadButtonRightRight, false, "gamepad_right"},
      {input::GamepadTypeOther, StandardGamepadButtonRightBottom, true, "gamepad_bottom_pressed"},
      {input::GamepadTypeXbox, input::StandardGamepadButtonRightTop, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonGuideImage::GamepadButtonImageName(c.type, c.button, c.pressed), c.want);
  }
}

TEST_F(ButtonGuideTest, TheKeyboardPictureShowsTheKeyHeld) {
  // X stands for cancel here, and holding it also makes the keyboard the last device before the
  // guide is built.
  Hold(input::KeyX);
  ButtonGuideImage guide(env, 32, 492, input::KeyTypeCancel);
  EXPECT_EQ(guide.Device(), input::DeviceKeyboard);
  EXPECT_EQ(Drawn(guide), BuiltIn("keyboard_cancel_pressed"));
  // 32 - 8 and 492 - 8; the elements run row by row, with the translations third and last.
  EXPECT_EQ(Elements(last.GeoM), (std::array<double, 6>{1, 0, 24, 0, 1, 484}));
  Let(input::KeyX);
  EXPECT_EQ(Drawn(guide), BuiltIn("keyboard_cancel"));
  guide.SetPressed(true);
  EXPECT_EQ(Drawn(guide), BuiltIn("keyboard_cancel_pressed"));
  EXPECT_EQ(guide.Width(), 48);
  SetLanguage("ar");
  guide.SetPressed(false);
  // Called for the transform it leaves in last.
  Drawn(guide);
  EXPECT_EQ(Elements(last.GeoM), (std::array<double, 6>{1, 0, 960 - 24 - 48, 0, 1, 484}))
      << "beside its mirrored button, unflipped";
}

TEST_F(ButtonGuideTest, TheGamepadPictureFollowsTheMakeAndTheStyle) {
  ButtonGuideImage guide(env, 0, 0, input::KeyTypeCancel);
  EXPECT_EQ(guide.Device(), input::DeviceGamepad) << "the keyboard was not the last device";
  EXPECT_EQ(Drawn(guide), BuiltIn("gamepad_right")) << "no gamepad yet: the generic one, bottom-action";
  // Update asks for the last key device, of which there is none yet, so the constructor's choice
  // of gamepad is replaced.
  guide.Update();
  EXPECT_EQ(guide.Device(), input::DeviceNone);
  EXPECT_EQ(Drawn(guide), nullptr) << "no key device";

  const input::GamepadID pad = devices.Connect("Xbox Wireless Controller");
  // The tick lets the input state see the new pad; connecting is enough, as no button has been
  // pressed.
  Tick();
  guide.Update();
  EXPECT_EQ(guide.Device(), input::DeviceGamepad) << "a connected gamepad";
  EXPECT_EQ(Drawn(guide), BuiltIn("xbgamepad_right"));
  // This style moves cancel from the right button to the bottom one. Draw asks for the style each
  // time, so no Update is needed.
  input.SetGamepadStyle(input::GamepadStyleRightAction);
  EXPECT_EQ(Drawn(guide), BuiltIn("xbgamepad_bottom"));
  devices.HoldButton(pad, input::StandardGamepadButtonRightBottom);
  Tick();
  EXPECT_EQ(Drawn(guide), BuiltIn("xbgamepad_bottom_pressed"));
  devices.ReleaseButton(pad, input::StandardGamepadButtonRightBottom);
  devices.Disconnect(pad);
  // No Update follows here either: the make is read while drawing and the device is still the
  // gamepad.
  devices.Connect("DualSense Wireless Controller");
  Tick();
  EXPECT_EQ(Drawn(guide), BuiltIn("psgamepad_bottom"));

  Hold(input::KeyX);
  guide.Update();
  EXPECT_EQ(guide.Device(), input::DeviceKeyboard);
  EXPECT_EQ(Drawn(guide), BuiltIn("keyboard_cancel_pressed"));

  Let(input::KeyX);
  ButtonGuideImage home(env, 0, 0, input::KeyTypeHome);
  // The press takes the last key device back from the keyboard.
  devices.HoldButton(devices.GamepadIDs().front(), input::StandardGamepadButtonRightTop);
  Tick();
  home.Update();
  EXPECT_EQ(home.Device(), input::DeviceGamepad);
  EXPECT_EQ(Drawn(home), nullptr) << "a key without a face button draws nothing on the gamepad";
}

}  // namespace
}  // namespace ui2
