/*
 * Drives a Durations record tick by tick with scripted input, so no window or real gamepad takes
 * part. One Update is one tick and the queries report on the latest one, so the counting tests
 * call Update first and ask afterwards. The inputs are a single key, numbers just outside the
 * ranges, and a pad that is unplugged and plugged in again while its button stays marked as down.
 */
#include "veskel/inpututil/durations.h"

#include <gtest/gtest.h>

#include <set>

#include "base/testing.h"

namespace veskel::inpututil {
namespace {

TEST(DurationsTest, AKeyHeldForThreeTicksAndReleased) {
  constexpr int key = 54;
  Durations d;
  struct Tick {
    bool down;
    int64_t duration;
    bool justPressed, justReleased;
  };
  // Ticks 1 to 3 count 1, 2, 3; tick 4 drops to 0 and alone reports the release; tick 6 starts
  // again at 1.
  const Tick ticks[] = {
      {false, 0, false, false}, {true, 1, true, false},   {true, 2, false, false},
      {true, 3, false, false},  {false, 0, false, true},  {false, 0, false, false},
      {true, 1, true, false},
  };
  int n = 0;
  for (const Tick& t : ticks) {
    d.Update([&](int k) { return k == key && t.down; }, {});
    EXPECT_EQ(d.KeyPressDuration(key), t.duration) << "tick " << n;
    EXPECT_EQ(d.IsKeyJustPressed(key), t.justPressed) << "tick " << n;
    EXPECT_EQ(d.IsKeyJustReleased(key), t.justReleased) << "tick " << n;
    EXPECT_EQ(d.KeyPressDuration(key + 1), 0);
    n++;
  }
}

TEST(DurationsTest, AKeyOutOfRangeStopsTheProgram) {
  Durations d;
  // 109 and 17 are the first numbers past the two ranges. No pad is connected here, so the button
  // number is checked even without an entry for the pad.
  EXPECT_EQ(base::PanicMessage([&] { d.KeyPressDuration(109); }), "inpututil: key out of range: 109");
  EXPECT_EQ(base::PanicMessage([&] { d.IsKeyJustReleased(-1); }), "inpututil: key out of range: -1");
  EXPECT_EQ(base::PanicMessage([&] { d.StandardGamepadButtonPressDuration(0, 17); }),
            "inpututil: standard gamepad button out of range: 17");
}

// A scripted gamepad registry: the pads connected and the buttons down.
struct Pads {
  std::vector<int64_t> connected;
  std::set<std::pair<int64_t, int>> down;

  GamepadSource Source() {
    // Both functions read this object through its pointer, so the Pads must outlive the source.
    return {.ConnectedIDs = [this] { return connected; },
            .ButtonPressed = [this](int64_t id, int button) { return down.contains({id, button}); }};
  }
};

TEST(DurationsTest, GamepadButtonsCountPerPadAndReleaseWhenThePadGoes) {
  Durations d;
  Pads pads;
  auto noKeys = [](int) { return false; };
  // Connected with button 3 already down: just pressed in its first tick.
  pads.connected = {7};
  pads.down = {{7, 3}};
  d.Update(noKeys, pads.Source());
  EXPECT_EQ(d.StandardGamepadButtonPressDuration(7, 3), 1);
  EXPECT_TRUE(d.IsStandardGamepadButtonJustPressed(7, 3));
  d.Update(noKeys, pads.Source());
  EXPECT_EQ(d.StandardGamepadButtonPressDuration(7, 3), 2);
  // Disconnected while held: released in the next tick, then forgotten.
  pads.connected = {};
  // Button 3 is still listed in down, so the release comes from the missing ID alone.
  d.Update(noKeys, pads.Source());
  EXPECT_EQ(d.StandardGamepadButtonPressDuration(7, 3), 0);
  EXPECT_TRUE(d.IsStandardGamepadButtonJustReleased(7, 3));
  d.Update(noKeys, pads.Source());
  EXPECT_FALSE(d.IsStandardGamepadButtonJustReleased(7, 3));
  // A pad never connected.
  EXPECT_EQ(d.StandardGamepadButtonPressDuration(9, 0), 0);
  EXPECT_FALSE(d.IsStandardGamepadButtonJustPressed(9, 0));
  EXPECT_FALSE(d.IsStandardGamepadButtonJustReleased(9, 0));
  // Reconnected: counting starts afresh.
  pads.connected = {7};
  d.Update(noKeys, pads.Source());
  EXPECT_EQ(d.StandardGamepadButtonPressDuration(7, 3), 1);
}

}  // namespace
}  // namespace veskel::inpututil
