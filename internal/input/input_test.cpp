// Virtual keys, the pointer, the back button, devices, gamepads and
// vibration over a scripted stand-in of the engine's devices.
#include "internal/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/input/scripted_devices.h"

namespace input {
namespace {

class InputTest : public testing::Test {
 protected:
  void Step(double scaleX = 1, double scaleY = 1) {
    devices_.Tick();
    state_.Update(scaleX, scaleY);
  }

  ScriptedDevices devices_;
  State state_{&devices_};
};

TEST_F(InputTest, RepeatingPressFiresAtTicks1And30AndEverySixthAfter) {
  devices_.Hold(KeySpace);
  std::vector<int> fired;
  // The first repeat comes at a duration of 30 and then every 6 ticks, 36, 42 and 48; the next,
  // 54, is past the loop.
  for (int tick = 1; tick <= 50; tick++) {
    Step();
    EXPECT_TRUE(state_.KeyPressed(KeyTypeAction));
    if (state_.KeyRepeatingPressed(KeyTypeAction)) fired.push_back(tick);
  }
  EXPECT_EQ(fired, (std::vector<int>{1, 30, 36, 42, 48}));
}

TEST_F(InputTest, DirectionsRepeatByTheirOwnDuration) {
  devices_.Hold(KeyArrowDown);
  std::vector<int> fired;
  for (int tick = 1; tick <= 40; tick++) {
    Step();
    if (state_.KeyRepeatingPressed(KeyTypeDown)) fired.push_back(tick);
  }
  // The direction counts from the key's second tick.
  EXPECT_EQ(fired, (std::vector<int>{2, 31, 37}));
}

TEST_F(InputTest, AltEnterTriggersFullscreenOnlyAndLeavesTheArrowsAlone) {
  // Alt goes down a tick before Enter, so the two have durations 2 and 1 when fullscreen triggers.
  devices_.Hold(KeyAlt);
  Step();
  devices_.Hold(KeyEnter);
  devices_.Hold(KeyArrowLeft);
  Step();
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeFullscreen));
  EXPECT_FALSE(state_.KeyTriggered(KeyTypeAction));
  // While Alt is held, Enter is kept from "action" though it is one of its keys.
  EXPECT_FALSE(state_.KeyPressed(KeyTypeAction));
  Step();
  EXPECT_FALSE(state_.KeyTriggered(KeyTypeFullscreen)) << "only in the tick one of them went down";
  // The arrow is in its second tick here, the first in which a lone direction counts, and Alt does
  // not hold it back.
  EXPECT_TRUE(state_.KeyPressed(KeyTypeLeft));
  devices_.Release(KeyEnter);
  Step();
  EXPECT_TRUE(state_.KeyReleased(KeyTypeAction)) << "release ignores Alt";
}

TEST_F(InputTest, EnterPressedWhileAltIsHeldTriggersFullscreenWithAltHeldLong) {
  devices_.Hold(KeyEnter);
  Step();
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeAction));
  EXPECT_FALSE(state_.KeyTriggered(KeyTypeFullscreen));
  // The other order: Enter is in its second tick when Alt goes down, so a new press of either one
  // while the other is held triggers fullscreen.
  devices_.Hold(KeyAlt);
  Step();
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeFullscreen)) << "Alt went down this tick";
  // Alt is let go so that F4 alone must give the trigger.
  devices_.Release(KeyAlt);
  devices_.Hold(KeyF4);
  Step();
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeFullscreen));
}

TEST_F(InputTest, CancelIsAnsweredByTheBackButtonFirst) {
  // A press lasts for one Update only, so holding the button over two ticks takes a call before
  // each Step.
  state_.PressBackButton();
  Step();
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeCancel));
  EXPECT_TRUE(state_.BackButtonTriggered());
  EXPECT_TRUE(state_.KeyPressed(KeyTypeCancel));
  state_.PressBackButton();
  Step();
  EXPECT_FALSE(state_.KeyTriggered(KeyTypeCancel));
  EXPECT_TRUE(state_.KeyPressed(KeyTypeCancel));
  Step();
  EXPECT_TRUE(state_.KeyReleased(KeyTypeCancel));
  EXPECT_FALSE(state_.KeyPressed(KeyTypeCancel));
  devices_.Hold(KeyX);
  Step();
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeCancel)) << "then its key";
  // X is bound to both names, so its press answers this one too.
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeRightRight));
}

TEST_F(InputTest, TheButtonStyleSwapsActionAndCancel) {
  GamepadID pad = devices_.Connect("Pad");
  // One physical button stays held throughout; just the meaning given to it changes.
  devices_.HoldButton(pad, StandardGamepadButtonRightBottom);
  Step();
  EXPECT_EQ(state_.CurrentGamepadStyle(), GamepadStyleBottomAction);
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeAction));
  EXPECT_FALSE(state_.KeyTriggered(KeyTypeCancel));
  state_.SetGamepadStyle(GamepadStyleRightAction);
  // No Step lies between: the style is looked up when the query is asked, so a held button changes
  // its meaning at once.
  EXPECT_FALSE(state_.KeyPressed(KeyTypeAction));
  EXPECT_TRUE(state_.KeyPressed(KeyTypeCancel));
  EXPECT_TRUE(state_.KeyPressed(KeyTypeRightBottom)) << "the face keys keep their buttons";
  // An unknown style is accepted here and stops the program only when "action" or "cancel" needs a
  // face button.
  state_.SetGamepadStyle("sideways");
  EXPECT_EQ(base::PanicMessage([&] { (void)state_.KeyPressed(KeyTypeAction); }), "not reached");
  EXPECT_TRUE(state_.KeyPressed(KeyTypeRightBottom));
}

TEST_F(InputTest, KeysAndButtonsOfEachVirtualKey) {
  EXPECT_EQ(KeyTypeToKeys(KeyTypeAction), (std::vector<Key>{KeyEnter, KeySpace, KeyZ}));
  EXPECT_EQ(KeyTypeToKeys(KeyTypeFullscreen), (std::vector<Key>{KeyF4}));
  EXPECT_TRUE(KeyTypeToKeys("jump").empty());
  EXPECT_TRUE(KeyTypeToStandardGamepadButtons(KeyTypeFullscreen, GamepadStyleBottomAction).empty());
  EXPECT_EQ(KeyTypeToStandardGamepadButtons(KeyTypeHome, GamepadStyleBottomAction),
            (std::vector<StandardGamepadButton>{StandardGamepadButtonCenterRight}));
  EXPECT_EQ(KeyTypeToStandardGamepadButtons(KeyTypeFrontTopRight, GamepadStyleBottomAction),
            (std::vector<StandardGamepadButton>{StandardGamepadButtonFrontTopRight}));
}

TEST(GamepadTypeFromName, MatchesWholeTokensCaseSensitively) {
  struct Case {
    std::string name;
    GamepadType want;
  };
  // The Switch phrase is found in the whole name, the other makes by tokens: "(PS4)" loses its
  // brackets, "XBOX" differs in case and "Xboxish" is longer than the entry. "()" shrinks to an
  // empty token, which is in no list.
  const Case cases[] = {
      {"Xbox Wireless Controller", GamepadTypeXbox},
      {"Wireless Controller (PS4)", GamepadTypePlayStation},
      {"Sony DualSense", GamepadTypePlayStation},
      {"PS/PS2 adapter", GamepadTypePlayStation},
      {"Pad for the Nintendo Switch", GamepadTypeNintendoSwitch},
      {"Left Joy-Con", GamepadTypeNintendoSwitch},
      {"Pro Controller", GamepadTypeOther},
      {"XBOX 360 pad", GamepadTypeOther},
      {"Xboxish", GamepadTypeOther},
      {"  double  spaced  XInput  ", GamepadTypeXbox},
      {"(Xbox", GamepadTypeOther},
      {"()", GamepadTypeOther},
      {"", GamepadTypeOther},
  };
  for (const Case& c : cases) EXPECT_EQ(GamepadTypeFromName(c.name), c.want) << c.name;
}

TEST_F(InputTest, GamepadTypeIsRememberedAfterTheGamepadIsGone) {
  EXPECT_EQ(state_.GetGamepadType(), GamepadTypeOther);
  GamepadID pad = devices_.Connect("DualShock 4");
  EXPECT_EQ(state_.GetGamepadType(), GamepadTypePlayStation);
  devices_.Disconnect(pad);
  // With no pad connected the last known make is kept instead of falling back to GamepadTypeOther.
  EXPECT_EQ(state_.GetGamepadType(), GamepadTypePlayStation);
}

TEST_F(InputTest, TheActivePadStaysUntilItIsGone) {
  EXPECT_FALSE(state_.ActiveGamepadID());
  GamepadID first = devices_.Connect("A");
  GamepadID second = devices_.Connect("B");
  EXPECT_EQ(state_.ActiveGamepadID(), first);
  devices_.Disconnect(first);
  EXPECT_EQ(state_.ActiveGamepadID(), second);
  GamepadID again = devices_.Connect("C");  // takes the freed slot 0
  EXPECT_EQ(again, first);
  // IDs are reused with their slots, so the new pad has the first one's ID and comes first in slot
  // order; the second stays active all the same because it is still connected.
  EXPECT_EQ(state_.ActiveGamepadID(), second);
}

TEST_F(InputTest, LastDeviceFollowsWhatWasUsed) {
  EXPECT_EQ(state_.LastDevice(), DeviceNone);
  EXPECT_FALSE(state_.IsLastDeviceKeys());
  // With nothing used yet, the landscape flag decides the answer.
  state_.SetLandscapeMode(true);
  EXPECT_TRUE(state_.IsLastDeviceKeys());

  devices_.MoveCursor(100, 50);
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceNone) << "the first cursor reading only sets the start";
  devices_.Hold(KeyZ);
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceKeyboard);
  devices_.Release(KeyZ);
  devices_.MoveCursor(101, 50);
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceMouse);
  // Mouse use leaves the last key device alone, and it outweighs the landscape flag in the query
  // below.
  EXPECT_EQ(state_.LastKeyDevice(), DeviceKeyboard);
  EXPECT_FALSE(state_.IsLastDeviceKeys());

  devices_.SetTouches({{7, {30, 40}}});
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceTouch);
  devices_.SetTouches({});

  GamepadID pad = devices_.Connect("Pad");
  devices_.SetAxis(pad, StandardGamepadAxisRightStickVertical, 0.6);
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceGamepad);
  EXPECT_EQ(state_.LastKeyDevice(), DeviceGamepad);
}

// The pointer of a window at (640, 420) that never moves, read in the
// logo's 1920 x 1080 screen and then in the game's 960 x 540, as the engine
// maps it to each: the halved reading is no mouse use, so a landscape
// screen keeps counting keys as the last input. A move within one screen
// still is one, and so is the first move after the screen changed.
TEST_F(InputTest, ACursorThatChangedOnlyWithTheScreenHasNotMoved) {
  state_.SetLandscapeMode(true);
  state_.SetCursorScreen(1920, 1080);
  devices_.MoveCursor(960, 630);
  for (int tick = 0; tick < 3; tick++) Step();
  state_.SetCursorScreen(960, 540);
  // Half of (960, 630): the same place in a screen half the size.
  devices_.MoveCursor(480, 315);
  for (int tick = 0; tick < 3; tick++) {
    Step();
    EXPECT_EQ(state_.LastDevice(), DeviceNone) << "tick " << tick << " after the screen changed";
    EXPECT_TRUE(state_.IsLastDeviceKeys());
  }

  devices_.MoveCursor(481, 315);
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceMouse) << "a move in the new screen";

  // The keyboard is made the last device first, so that a cursor taken as moved would show up as
  // the mouse.
  devices_.Hold(KeyZ);
  Step();
  devices_.Release(KeyZ);
  state_.SetCursorScreen(1920, 1080);
  // 481 and 315 doubled: again the same place, now in the larger screen.
  devices_.MoveCursor(962, 630);
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceKeyboard) << "back in the larger screen";
  devices_.MoveCursor(962, 640);
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceMouse) << "a move there";
}

TEST_F(InputTest, AConnectedPadCountsAsTheKeyDeviceBeforeAnyUse) {
  EXPECT_EQ(state_.LastKeyDevice(), DeviceNone);
  devices_.Connect("Pad");
  // No Step is needed: without any key use so far, a connected pad is looked for when the query is
  // asked.
  EXPECT_EQ(state_.LastKeyDevice(), DeviceGamepad);
  EXPECT_EQ(state_.LastDevice(), DeviceNone);
}

TEST_F(InputTest, APadWithoutStandardLayoutIsNoUse) {
  GamepadID pad = devices_.Connect("Odd", false);
  devices_.HoldButton(pad, StandardGamepadButtonRightBottom);
  Step();
  EXPECT_EQ(state_.LastDevice(), DeviceNone);
}

TEST_F(InputTest, VibratesOnlyAfterTheGamepadWasLastUsed) {
  GamepadID pad = devices_.Connect("Pad");
  devices_.Hold(KeyZ);
  Step();
  state_.Vibrate(VibrateTypeStrong);
  EXPECT_TRUE(devices_.vibrations.empty());
  devices_.Release(KeyZ);
  devices_.HoldButton(pad, StandardGamepadButtonRightTop);
  Step();
  state_.Vibrate(VibrateTypeWeak);
  state_.Vibrate(VibrateTypeStrong);
  ASSERT_EQ(devices_.vibrations.size(), 2u);
  EXPECT_EQ(devices_.vibrations[0].first, pad);
  // Weak sets the weak magnitude alone, 0.1 for 50 ms; strong sets the strong one alone, 0.15 for
  // 75 ms.
  EXPECT_EQ(devices_.vibrations[0].second.DurationMillis, 50);
  EXPECT_EQ(devices_.vibrations[0].second.StrongMagnitude, 0);
  EXPECT_EQ(devices_.vibrations[0].second.WeakMagnitude, 0.1);
  EXPECT_EQ(devices_.vibrations[1].second.DurationMillis, 75);
  EXPECT_EQ(devices_.vibrations[1].second.StrongMagnitude, 0.15);
  EXPECT_EQ(devices_.vibrations[1].second.WeakMagnitude, 0);
  // A value outside the enum stops the program instead of being ignored.
  EXPECT_EQ(base::PanicMessage([&] { state_.Vibrate(static_cast<VibrateType>(5)); }),
            "input: unexpected VibrateType: 5");
}

TEST_F(InputTest, ThePointerIsTheMouseElseTheFirstTouchInOffscreenPixels) {
  devices_.MoveCursor(-7, 10);
  devices_.HoldMouse(MouseButtonLeft);
  // -7 / 2 is -3.5 and gives -3, where rounding down would give -4; 10 / 3 gives 3.
  Step(2, 3);
  EXPECT_TRUE(state_.Triggered());
  EXPECT_EQ(state_.Position(), (std::pair<int64_t, int64_t>{-3, 3})) << "truncated toward zero";
  Step(2, 3);
  EXPECT_FALSE(state_.Triggered());
  EXPECT_TRUE(state_.Pressed());
  devices_.ReleaseMouse(MouseButtonLeft);
  devices_.MoveCursor(200, 200);
  Step(2, 3);
  EXPECT_TRUE(state_.Released());
  EXPECT_EQ(state_.Position(), (std::pair<int64_t, int64_t>{-3, 3})) << "kept while not held";
  devices_.SetTouches({{4, {9, 9}}, {2, {50, 60}}});
  // The first touch in the list is taken, ID 4, not the lowest ID; it counts as a new press since
  // the pointer was up in the tick before.
  Step(1, 1);
  EXPECT_TRUE(state_.Triggered());
  EXPECT_EQ(state_.Position(), (std::pair<int64_t, int64_t>{9, 9}));
  devices_.SetWheel(0, -2.5);
  EXPECT_EQ(state_.Wheel(), (std::pair<double, double>{0, -2.5}));
}

TEST_F(InputTest, TheHiddenSequenceStopsTheProgramOnlyWhenKeptInTime) {
  const StandardGamepadButton sequence[] = {
      StandardGamepadButtonRightRight, StandardGamepadButtonRightBottom, StandardGamepadButtonRightTop,
      StandardGamepadButtonRightBottom, StandardGamepadButtonRightRight, StandardGamepadButtonRightLeft,
      StandardGamepadButtonRightBottom, StandardGamepadButtonRightTop, StandardGamepadButtonRightBottom,
      StandardGamepadButtonRightRight, StandardGamepadButtonRightTop, StandardGamepadButtonRightLeft,
      StandardGamepadButtonRightRight, StandardGamepadButtonRightBottom, StandardGamepadButtonRightLeft,
      StandardGamepadButtonRightTop};
  GamepadID pad = devices_.Connect("Pad");
  // Each press takes two ticks, one down and one up, so every button has a tick of its own in
  // which it goes down.
  auto press = [&](StandardGamepadButton b) {
    devices_.HoldButton(pad, b);
    Step();
    devices_.ReleaseButton(pad, b);
    Step();
  };
  // A late button starts the sequence over.
  press(sequence[0]);
  // Long enough to lose the first button, so the fourteen presses below cannot continue from it.
  for (int i = 0; i < 120; i++) Step();
  for (int i = 1; i < 15; i++) press(sequence[i]);
  // An unrelated button neither counts nor resets.
  for (int i = 0; i < 15; i++) press(sequence[i]);
  press(StandardGamepadButtonLeftStick);
  // The fifteen buttons and the stick press took 32 ticks, which is still in time; the last button
  // stops the program in the Step that sees it go down.
  EXPECT_EQ(base::PanicMessage([&] { press(sequence[15]); }), "test panic");
}

TEST(TheInput, NeedsItsDevicesFirst) {
  // Declared outside the inner scope because the State made there keeps a pointer to it until that
  // scope ends.
  ScriptedDevices devices;
  {
    // Makes a new layer state current for this scope, one without devices; after it the process
    // default is current again, and the last check finds that one without devices too.
    base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
    EXPECT_EQ(base::PanicMessage([] { (void)TheInput(); }), "input: no devices set");
    SetDevices(&devices);
    devices.Hold(KeyEscape);
    devices.Tick();
    TheInput().Update(1, 1);
    EXPECT_TRUE(TheInput().KeyTriggered(KeyTypeHome));
  }
  EXPECT_EQ(base::PanicMessage([] { (void)TheInput(); }), "input: no devices set")
      << "the devices were the fresh state's";
}

}  // namespace
}  // namespace input
