// Held directions: keys, D-pad and the left stick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"

namespace input {
namespace {

class DirectionsTest : public testing::Test {
 protected:
  // The devices move on first, so that Update reads the key durations of this tick.
  void Step() {
    devices_.Tick();
    state_.Update(1, 1);
  }
  // The directions held now, as "u", "r", "d", "l" letters in that order.
  std::string Dirs() const {
    std::string out;
    // The letters stand in the order of KeyDir's values, 0 up, 1 right, 2 down, 3 left, so d
    // indexes them directly.
    for (KeyDir d : state_.PressedKeyDirs()) out += "urdl"[d];
    return out;
  }

  // Declared before state_ and so destroyed after it: a State needs its devices for as long as it
  // lives.
  ScriptedDevices devices_;
  State state_{&devices_};
};

TEST_F(DirectionsTest, KeysPressedInOneTickRegisterTogetherOneTickLater) {
  devices_.Hold(KeyArrowUp);
  devices_.Hold(KeyArrowRight);
  Step();
  // In its first tick a key has a duration of 1, which is too short while no other direction is
  // held; from the second tick on it counts.
  EXPECT_EQ(Dirs(), "");
  Step();
  EXPECT_EQ(Dirs(), "ur");
  EXPECT_EQ(state_.KeyDirDuration(KeyDirUp), 1);
  EXPECT_EQ(state_.KeyDirDuration(KeyDirRight), 1);
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeUp));
  EXPECT_TRUE(state_.KeyTriggered(KeyTypeRight));
}

TEST_F(DirectionsTest, APerpendicularKeyCountsInItsFirstTick) {
  devices_.Hold(KeyArrowRight);
  Step();
  Step();
  Step();
  ASSERT_EQ(Dirs(), "r");
  devices_.Hold(KeyArrowUp);
  Step();
  // Up joins at once because right is already held. Right was skipped in the first of its four
  // ticks, hence 3 for it and 1 for up.
  EXPECT_EQ(Dirs(), "ur");
  EXPECT_EQ(state_.KeyDirDuration(KeyDirUp), 1);
  EXPECT_EQ(state_.KeyDirDuration(KeyDirRight), 3);
}

TEST_F(DirectionsTest, UpWinsOverDownAndLeftOverRight) {
  struct Case {
    std::vector<Key> keys;
    std::string want;
  };
  const Case cases[] = {
      {{KeyArrowUp, KeyArrowDown}, "u"},
      {{KeyArrowLeft, KeyArrowRight}, "l"},
      {{KeyArrowUp, KeyArrowDown, KeyArrowLeft, KeyArrowRight}, "ul"},
      {{KeyArrowDown}, "d"},
  };
  for (const Case& c : cases) {
    ScriptedDevices devices;
    State state(&devices);
    for (Key k : c.keys) devices.Hold(k);
    // Two ticks, because a key pressed from rest does not count in its first.
    for (int i = 0; i < 2; i++) {
      devices.Tick();
      state.Update(1, 1);
    }
    std::string got;
    for (KeyDir d : state.PressedKeyDirs()) got += "urdl"[d];
    EXPECT_EQ(got, c.want) << c.want;
  }
}

TEST_F(DirectionsTest, ReleasedInTheTickTheDirectionStops) {
  devices_.Hold(KeyArrowLeft);
  Step();
  Step();
  devices_.Release(KeyArrowLeft);
  Step();
  // The release shows for this one tick; the next Step clears it.
  EXPECT_TRUE(state_.KeyReleased(KeyTypeLeft));
  EXPECT_FALSE(state_.KeyPressed(KeyTypeLeft));
  Step();
  EXPECT_FALSE(state_.KeyReleased(KeyTypeLeft));
}

TEST_F(DirectionsTest, TheDPadCountsLikeTheArrowKeys) {
  GamepadID pad = devices_.Connect("Pro Controller");
  devices_.HoldButton(pad, StandardGamepadButtonLeftBottom);
  Step();
  EXPECT_EQ(Dirs(), "");
  Step();
  EXPECT_EQ(Dirs(), "d");
}

TEST_F(DirectionsTest, TheStickWaitsThreeTicksThenPicksOneOfEightSectors) {
  GamepadID pad = devices_.Connect("Pro Controller");
  devices_.SetAxis(pad, StandardGamepadAxisLeftStickHorizontal, -0.7);
  devices_.SetAxis(pad, StandardGamepadAxisLeftStickVertical, 0.7);
  // 0.7 left and 0.7 down is the middle of the down-left sector, yet three ticks report nothing
  // and the fourth gives both directions.
  for (int i = 0; i < 3; i++) {
    Step();
    EXPECT_EQ(Dirs(), "") << "tick " << i + 1;
  }
  Step();
  EXPECT_EQ(Dirs(), "dl");
  // Back in the dead zone the delay starts again.
  devices_.SetAxis(pad, StandardGamepadAxisLeftStickHorizontal, 0.4);
  // Both axes at 0.4 lie 0.57 from the center, farther than the (0.5, 0) that counts in the sector
  // test, so the dead zone is not a matter of plain distance.
  devices_.SetAxis(pad, StandardGamepadAxisLeftStickVertical, -0.4);
  Step();
  EXPECT_EQ(Dirs(), "");
  // The vertical axis stays at -0.4, which is about 22 degrees above right and so still inside the
  // right sector.
  devices_.SetAxis(pad, StandardGamepadAxisLeftStickHorizontal, 1);
  for (int i = 0; i < 3; i++) Step();
  EXPECT_EQ(Dirs(), "");
  Step();
  EXPECT_EQ(Dirs(), "r");
}

TEST_F(DirectionsTest, StickSectorsHaveTheirBoundsAtOddEighthsOfPi) {
  struct Case {
    double h, v;
    std::string want;
  };
  // pi/8 is 22.5 degrees, where the smaller axis is about 0.414 of the larger. So (1, 0.38) at 21
  // degrees is right and (1, 0.45) at 24 is right and down, while (0.35, 1) is down alone.
  // Positive v points down.
  const Case cases[] = {
      {1, 0, "r"},          {1, 0.38, "r"},     {1, 0.45, "rd"},    {0.7, 0.7, "rd"},    {0.45, 1, "rd"},
      {0.35, 1, "d"},       {0, 1, "d"},        {-0.7, 0.7, "dl"},  {-1, 0.35, "l"},     {-1, 0, "l"},
      {-1, -0.35, "l"},     {-0.7, -0.7, "ul"}, {0, -1, "u"},       {0.7, -0.7, "ur"},   {1, -0.35, "r"},
      {0.5, 0, "r"},        {0, -0.5, "u"},
  };
  for (const Case& c : cases) {
    ScriptedDevices devices;
    State state(&devices);
    GamepadID pad = devices.Connect("Pad");
    devices.SetAxis(pad, StandardGamepadAxisLeftStickHorizontal, c.h);
    devices.SetAxis(pad, StandardGamepadAxisLeftStickVertical, c.v);
    // Three ticks of delay and one to report.
    for (int i = 0; i < 4; i++) {
      devices.Tick();
      state.Update(1, 1);
    }
    std::string got;
    for (KeyDir d : state.PressedKeyDirs()) got += "urdl"[d];
    EXPECT_EQ(got, c.want) << c.h << ", " << c.v;
  }
}

TEST_F(DirectionsTest, KeysOverrideTheStickAndKeepItsDelay) {
  GamepadID pad = devices_.Connect("Pad");
  devices_.SetAxis(pad, StandardGamepadAxisLeftStickHorizontal, 1);
  Step();
  Step();
  devices_.Hold(KeyArrowUp);
  Step();  // up has a duration of 1: not yet counted, the stick is read
  EXPECT_EQ(Dirs(), "");
  Step();
  EXPECT_EQ(Dirs(), "u");
  devices_.Release(KeyArrowUp);
  Step();  // the stick's delay went on counting to 3 before the keys took over
  EXPECT_EQ(Dirs(), "r");
}

}  // namespace
}  // namespace input
