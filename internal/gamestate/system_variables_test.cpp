/*
 * Checks the numbers that Evaluator::SystemVariableValue gives. The tests set fields of Manager,
 * Hints, Items and Game, then ask through Value or, where an error is expected, call Rules
 * directly. One large table covers the variables in a single scripted state, and the shorter tests
 * vary that state for rounding, flags, play mode and input device. The last one shows that the
 * time is held until the next StartTick.
 */
#include <gtest/gtest.h>

#include "internal/gamestate/stand_in_test_util.h"

namespace gamestate {
namespace {

class SystemVariablesTest : public ::testing::Test, protected testutil::Fixture {
 protected:
  // The caller is in room 2, which is what the room id case expects. A failure is recorded and
  // gives -999, so the test goes on instead of reading a value that isn't there.
  int64_t Value(data::SystemVariableType variable) {
    base::Result<int64_t> value = Rules.SystemVariableValue(Manager, variable, world::Caller{1, 2, 3, 4});
    EXPECT_TRUE(value) << value.error().Message();
    return value.value_or(-999);
  }
};

TEST_F(SystemVariablesTest, EveryVariable) {
  Manager.Experiment = 3;
  Manager.Rewarded = true;
  Manager.Tags = {"censored", "news", "sponsor_credits"};
  Manager.Landscape = false;
  // Hints 1 and 5 stay active and make the count 2: completing hint 2 takes it out, while reading
  // hint 5 does not.
  Hints.Activate(1);
  Hints.Activate(2);
  Hints.Complete(2);
  Hints.Activate(5);
  Hints.ReadHint(5);
  Items.Activate(11);
  Items.SetEventItem(12);
  Game.TriggeredPicture = 21;
  Game.PressedPicture = 22;
  Game.ReleasedPicture = 23;
  Game.Pointer = {100, 50};
  Game.MapOffset = {-8, 20};
  // 541 isn't a multiple of 3, so the height shows the remainder being dropped: 541 / 3 gives 180.
  Game.Offscreen = {960, 541};
  Game.Presses = 3;
  // This alone turns the non-parallel event variable to 1; no main sequence event is set here.
  Game.PlayerMovingByInput = true;
  Game.Now = 1700000000;
  struct Case {
    data::SystemVariableType variable;
    int64_t want;
  };
  const Case cases[] = {
      {data::SystemVariableExperimentGroup, 3},
      {data::SystemVariableInterstitialAdsLoaded, 0},
      {data::SystemVariableRewardedAdsLoaded, 1},
      {data::SystemVariableHintCount, 2},
      {data::SystemVariableRoomID, 2},
      {data::SystemVariableCurrentTime, 1700000000},
      {data::SystemVariableActiveItemID, 11},
      {data::SystemVariableEventItemID, 12},
      {data::SystemVariableTriggeredPictureID, 21},
      {data::SystemVariablePressedPictureID, 22},
      {data::SystemVariableReleasedPictureID, 23},
      {data::SystemVariableChina, 0},
      {data::SystemVariableCensored, 1},
      {data::SystemVariableShareEnabled, 0},
      {data::SystemVariablePlayMode, 0},
      {data::SystemVariableExternalLinksEnabled, 0},
      {data::SystemVariableSNSEnabled, 0},
      {data::SystemVariableReviewEnabled, 0},
      {data::SystemVariableNewsEnabled, 1},
      {data::SystemVariableSponsorCreditsEnabled, 1},
      {data::SystemVariableRoomTouchX, 36},   // (100 + 8) / 3
      {data::SystemVariableRoomTouchY, 10},   // (50 - 20) / 3
      {data::SystemVariableScreenTouchX, 33},
      {data::SystemVariableScreenTouchY, 16},
      {data::SystemVariableTouching, 1},
      {data::SystemLandscapeMode, 0},
      {data::SystemNonParallelEventRunning, 1},
      {data::SystemScreenTopLeftX, 2},   // 8 / 3
      {data::SystemScreenTopLeftY, -6},  // -20 / 3 truncates toward zero
      {data::SystemScreenWidth, 320},
      {data::SystemScreenHeight, 180},
      {data::SystemCurrentInputDevicePointing, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.variable), c.want) << c.variable;
}

TEST_F(SystemVariablesTest, PointerLeftOfTheRoomTruncatesTowardZero) {
  // 1 - 6 and 0 - 5 are both -5, which gives -1 after the division, where flooring would give -2.
  Game.Pointer = {1, 0};
  Game.MapOffset = {6, 5};
  EXPECT_EQ(Value(data::SystemVariableRoomTouchX), -1);  // -5 / 3
  EXPECT_EQ(Value(data::SystemVariableRoomTouchY), -1);
}

TEST_F(SystemVariablesTest, FlagsAndModes) {
  EXPECT_EQ(Value(data::SystemVariableTouching), 0);
  EXPECT_EQ(Value(data::SystemNonParallelEventRunning), 0);
  Game.MainSequenceRunning = true;
  EXPECT_EQ(Value(data::SystemNonParallelEventRunning), 1);
  Manager.Mode = "debug";
  EXPECT_EQ(Value(data::SystemVariablePlayMode), 1);
  Manager.Mode = "";
  // An empty caller will do, since neither of these two calls reads it.
  EXPECT_FALSE(Rules.SystemVariableValue(Manager, data::SystemVariablePlayMode, {}));
  base::Result<int64_t> unknown = Rules.SystemVariableValue(Manager, static_cast<data::SystemVariableType>(1), {});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "gamestate: not implemented yet (set_variable): systemVariableType 1");
}

TEST_F(SystemVariablesTest, PointingDevice) {
  struct Case {
    world::Device device;
    bool landscape;
    int64_t want;
  };
  // Landscape mode matters for DeviceNone alone; keyboard and gamepad give 0, touch and mouse give
  // 1, whatever the mode.
  const Case cases[] = {
      {world::DeviceNone, true, 0},      {world::DeviceNone, false, 1},     {world::DeviceTouch, true, 1},
      {world::DeviceMouse, true, 1},     {world::DeviceKeyboard, true, 0},  {world::DeviceGamepad, false, 0},
  };
  for (const Case& c : cases) {
    Game.LastUsed = c.device;
    Manager.Landscape = c.landscape;
    EXPECT_EQ(Value(data::SystemCurrentInputDevicePointing), c.want) << static_cast<int>(c.device) << c.landscape;
  }
}

TEST_F(SystemVariablesTest, CurrentTimeIsReadOncePerTick) {
  Rules.StartTick();
  Game.Now = 100;
  EXPECT_EQ(Value(data::SystemVariableCurrentTime), 100);
  Game.Now = 101;  // the clock turns over within the tick
  EXPECT_EQ(Value(data::SystemVariableCurrentTime), 100);
  // A new tick drops the kept reading, so 101 is seen only now.
  Rules.StartTick();
  EXPECT_EQ(Value(data::SystemVariableCurrentTime), 101);
}

}  // namespace
}  // namespace gamestate
