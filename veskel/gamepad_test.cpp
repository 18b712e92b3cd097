/*
 * Tests the public gamepad functions over scripted pads. A test plugs a pad, updates so that the
 * registry finds it, then changes the script's hats, buttons or axes and updates again before
 * asking. With a fresh registry per test, the first pad plugged has ID 0.
 */
#include "veskel/gamepad.h"

#include <gtest/gtest.h>

#include "base/testing.h"

#include "veskel/internal/gamepad/gamepad.h"
#include "veskel/internal/gamepad/scripted.h"

namespace veskel {
namespace {

using gamepad::testing::PS4GUID;
using gamepad::testing::ScriptedPlatform;

// A failed ASSERT returns from this helper alone: the test is marked as failed but goes on with
// its next line.
void MustUpdate() {
  auto r = gamepad::Update();
  ASSERT_TRUE(r.has_value()) << r.error().Message();
}

// Each test has a registry of its own over scripted pads, made current for
// the public functions; the process's registry is never touched.
class GamepadTest : public ::testing::Test {
 protected:
  // The platform is built over the same script that Plug adds to, so a pad plugged later shows up
  // at the next update.
  void SetUp() override {
    gamepad::UsePlatform(std::make_unique<ScriptedPlatform>(pads_));
    MustUpdate();
  }
  std::shared_ptr<gamepad::testing::ScriptedState> Plug(std::string name, std::string guid, int buttons, int hats) {
    return ScriptedPlatform::Plug(*pads_, std::move(name), std::move(guid), buttons, 4, hats);
  }

  // Declared before pads_, so it is made first and torn down after the fixture lets go of the
  // script.
  base::FreshState<gamepad::CreateState, gamepad::SetCurrentState, gamepad::DestroyState> gamepads_;
  std::shared_ptr<ScriptedPlatform::Script> pads_ = std::make_shared<ScriptedPlatform::Script>();
};

TEST_F(GamepadTest, AnIDWithoutAPadGivesZeroFalseAndNothing) {
  EXPECT_EQ(GamepadIDs(), std::vector<GamepadID>{});
  Plug("Stick", "0500000053746963", 4, 0);
  MustUpdate();
  ASSERT_EQ(GamepadIDs(), std::vector<GamepadID>{0});
  // Below zero, one past the only pad, and 2^40, which would turn into 0 and find the pad if an ID
  // were cut to 32 bits.
  for (GamepadID id : {GamepadID(-1), GamepadID(1), GamepadID(1) << 40}) {
    EXPECT_EQ(GamepadName(id), "");
    EXPECT_EQ(GamepadButtonNum(id), 0);
    EXPECT_FALSE(IsGamepadButtonPressed(id, GamepadButton0));
    EXPECT_EQ(StandardGamepadAxisValue(id, StandardGamepadAxisLeftStickHorizontal), 0);
    EXPECT_FALSE(IsStandardGamepadButtonPressed(id, StandardGamepadButtonRightBottom));
    EXPECT_FALSE(IsStandardGamepadLayoutAvailable(id));
    // There is no result to compare: the call just has to return.
    VibrateGamepad(id, {std::chrono::seconds(1), 1, 1});
  }
  EXPECT_EQ(AppendGamepadIDs({5}), (std::vector<GamepadID>{5, 0}));
}

TEST_F(GamepadTest, HatsAddFourButtonsAfterTheNumberedOnes) {
  auto s = Plug("Stick", "0500000053746963", 12, 1);
  MustUpdate();
  ASSERT_EQ(GamepadIDs(), std::vector<GamepadID>{0});
  EXPECT_EQ(GamepadButtonNum(0), 16);
  struct Case {
    int hat;
    bool up, right, down, left;
  } cases[] = {
      {gamepad::HatStateCentered, false, false, false, false}, {gamepad::HatStateRight, false, true, false, false},
      {gamepad::HatStateRightUp, true, true, false, false},    {gamepad::HatStateRightDown, false, true, true, false},
      {gamepad::HatStateLeft, false, false, false, true},      {gamepad::HatStateLeftUp, true, false, false, true},
  };
  // A diagonal sets two bits, so right-up presses both 12 (up) and 13 (right).
  for (const Case& c : cases) {
    s->Hats[0] = c.hat;
    MustUpdate();
    EXPECT_EQ(IsGamepadButtonPressed(0, GamepadButton12), c.up) << c.hat;
    EXPECT_EQ(IsGamepadButtonPressed(0, GamepadButton13), c.right) << c.hat;
    EXPECT_EQ(IsGamepadButtonPressed(0, GamepadButton14), c.down) << c.hat;
    EXPECT_EQ(IsGamepadButtonPressed(0, GamepadButton15), c.left) << c.hat;
    // Button 16 would belong to a second hat, which this pad lacks.
    EXPECT_FALSE(IsGamepadButtonPressed(0, GamepadButton16)) << c.hat;
  }
  s->Buttons[11] = true;
  MustUpdate();
  EXPECT_TRUE(IsGamepadButtonPressed(0, GamepadButton11));
  // A negative number must be refused before it reaches the device's buttons.
  EXPECT_FALSE(IsGamepadButtonPressed(0, GamepadButton(-1)));
  EXPECT_EQ(GamepadName(0), "Stick");
  EXPECT_FALSE(IsStandardGamepadLayoutAvailable(0));
  // The hat still points left-up from the last case, so numbered button 12 is down, yet without a
  // layout the standard D-pad stays false.
  EXPECT_FALSE(IsStandardGamepadButtonPressed(0, StandardGamepadButtonLeftTop));
}

TEST_F(GamepadTest, ThirtyTwoButtonsAndTwoHatsMakeForty) {
  Plug("Big", "0500000042696700", 32, 2);
  MustUpdate();
  // 32 + 4 * 2 = 40, so the count is not held to GamepadButtonMax, which is 31.
  EXPECT_EQ(GamepadButtonNum(0), 40);
}

TEST_F(GamepadTest, AKnownPadHasTheStandardLayout) {
  auto s = Plug("Wireless Controller", PS4GUID(), 14, 1);
  MustUpdate();
  ASSERT_EQ(GamepadIDs(), std::vector<GamepadID>{0});
  // The database's name wins over the one the device was plugged with.
  EXPECT_EQ(GamepadName(0), "PS4 Controller");
  EXPECT_TRUE(IsStandardGamepadLayoutAvailable(0));
  s->Hats[0] = gamepad::HatStateDown;
  s->Axes[1] = -0.5;
  MustUpdate();
  EXPECT_TRUE(IsStandardGamepadButtonPressed(0, StandardGamepadButtonLeftBottom));
  EXPECT_FALSE(IsStandardGamepadButtonPressed(0, StandardGamepadButtonLeftTop));
  // -0.5 has an exact binary form and comes through unscaled, so plain equality holds.
  EXPECT_EQ(StandardGamepadAxisValue(0, StandardGamepadAxisLeftStickVertical), -0.5);
  VibrateGamepad(0, {std::chrono::milliseconds(200), 0.5, 0.25});
}

}  // namespace
}  // namespace veskel
