#include <gtest/gtest.h>

#include "internal/gamestate/stand_in_test_util.h"

namespace gamestate {
namespace {

class SystemVariablesTest : public ::testing::Test, protected testutil::Fixture {
 protected:
  int64_t Value(data::SystemVariableType variable) {
    base::Result<int64_t> value = rules.SystemVariableValue(manager, variable, Caller{1, 2, 3, 4});
    EXPECT_TRUE(value) << value.error().Message();
    return value.value_or(-999);
  }
};

TEST_F(SystemVariablesTest, EveryVariable) {
  manager.experiment_group = 3;
  manager.rewarded = true;
  manager.tags = {"censored", "news", "sponsor_credits"};
  manager.landscape = false;
  hints.Activate(1);
  hints.Activate(2);
  hints.Complete(2);
  hints.Activate(5);
  hints.ReadHint(5);
  items.Activate(11);
  items.SetEventItem(12);
  world.triggered_picture = 21;
  world.pressed_picture = 22;
  world.released_picture = 23;
  world.pointer = {100, 50};
  world.offset = {-8, 20};
  world.offscreen = {960, 541};
  world.press_count = 3;
  world.player_moving_by_input = true;
  world.clock = 1700000000;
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
  world.pointer = {1, 0};
  world.offset = {6, 5};
  EXPECT_EQ(Value(data::SystemVariableRoomTouchX), -1);  // -5 / 3
  EXPECT_EQ(Value(data::SystemVariableRoomTouchY), -1);
}

TEST_F(SystemVariablesTest, FlagsAndModes) {
  EXPECT_EQ(Value(data::SystemVariableTouching), 0);
  EXPECT_EQ(Value(data::SystemNonParallelEventRunning), 0);
  world.main_sequence_running = true;
  EXPECT_EQ(Value(data::SystemNonParallelEventRunning), 1);
  manager.play_mode = "debug";
  EXPECT_EQ(Value(data::SystemVariablePlayMode), 1);
  manager.play_mode = "";
  EXPECT_FALSE(rules.SystemVariableValue(manager, data::SystemVariablePlayMode, {}));
  base::Result<int64_t> unknown = rules.SystemVariableValue(manager, static_cast<data::SystemVariableType>(1), {});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "gamestate: not implemented yet (set_variable): systemVariableType 1");
}

TEST_F(SystemVariablesTest, PointingDevice) {
  struct Case {
    Device device;
    bool landscape;
    int64_t want;
  };
  const Case cases[] = {
      {Device::None, true, 0},      {Device::None, false, 1},     {Device::Touch, true, 1},
      {Device::Mouse, true, 1},     {Device::Keyboard, true, 0},  {Device::Gamepad, false, 0},
  };
  for (const Case& c : cases) {
    world.last_device = c.device;
    manager.landscape = c.landscape;
    EXPECT_EQ(Value(data::SystemCurrentInputDevicePointing), c.want) << static_cast<int>(c.device) << c.landscape;
  }
}

TEST_F(SystemVariablesTest, CurrentTimeIsReadOncePerTick) {
  rules.StartTick();
  world.clock = 100;
  EXPECT_EQ(Value(data::SystemVariableCurrentTime), 100);
  world.clock = 101;  // the clock turns over within the tick
  EXPECT_EQ(Value(data::SystemVariableCurrentTime), 100);
  rules.StartTick();
  EXPECT_EQ(Value(data::SystemVariableCurrentTime), 101);
}

}  // namespace
}  // namespace gamestate
