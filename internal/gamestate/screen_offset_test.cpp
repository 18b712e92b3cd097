// Screen offsets of every room layout with the real camera.
#include "internal/gamestate/screen_offset.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/camera/camera.h"
#include "internal/camera/testing_game.h"
#include "internal/data/map.h"

namespace gamestate {
namespace {

data::Room Room(int64_t width, int64_t height, std::string mode) {
  data::Room room;
  room.Width = width;
  room.Height = height;
  room.LayoutMode = std::move(mode);
  return room;
}

// The test framework builds a new fixture for each test, so camera state does not pass between
// tests, but the calls within one test share a camera.
class ScreenOffsetTest : public ::testing::Test {
 protected:
  ScreenOffsetTest() { game_.Add(character::NewPlayer(game_.store, 0, 0)); }

  // Uses a non-fatal check, so a failed call is reported with its message and the test goes on
  // with zero offsets.
  ScreenOffset Offset(const data::Room& room, const ScreenLayout& layout) {
    base::Result<ScreenOffset> offset = UpdateOffset(camera_, game_, room, layout);
    EXPECT_TRUE(offset) << (offset ? "" : offset.error().Message());
    return offset.value_or(ScreenOffset{});
  }

  camera::testing::ScriptedGame game_;
  camera::Camera camera_;
};

TEST_F(ScreenOffsetTest, FixCenterRoundsTheCentredOffsetTowardZeroToWholeTiles) {
  struct Case {
    int64_t screenMinusRoom;
    int64_t want;
  };
  // The room is 10 tiles, 480 pixels, high. A difference of -100 halves to -50, which holds one
  // whole tile, -48; -95 halves to -47 and gives 0, where rounding down would give -48.
  for (const Case& c : {Case{-100, -48}, Case{95, 0}, Case{-95, 0}, Case{200, 96}, Case{0, 0}}) {
    const ScreenOffset offset = Offset(Room(20, 10, "fix_center"), {960, 480 + c.screenMinusRoom, true, {}});
    EXPECT_EQ(offset.OffsetY, c.want) << c.screenMinusRoom;
    EXPECT_EQ(offset.OffsetX, 0);
  }
}

TEST_F(ScreenOffsetTest, FixBottomPutsTheRoomOnTheBottomEdgeOnlyWithAnExtraBottomGrid) {
  const ScreenOffset tall = Offset(Room(10, 10, "fix_bottom"), {960, 1000, true, {}});
  EXPECT_EQ(tall.WindowOffsetY, 48);
  EXPECT_EQ(tall.OffsetY, 1000 - 480);
  EXPECT_EQ(tall.OffsetX, (960 - 480) / 2);
  const ScreenOffset low = Offset(Room(10, 10, "fix_bottom"), {960, 1000, false, {}});
  EXPECT_EQ(low.WindowOffsetY, 0);
  // The room then ends at 568 + 480 = 1048, one tile of 48 past the screen's height of 1000.
  EXPECT_EQ(low.OffsetY, 1000 - 480 + 48) << "the last tile row below the edge";
}

TEST_F(ScreenOffsetTest, ScrollingModesFollowTheCameraOnTheirAxesOnly) {
  // 40 x 40 tiles on a 960 x 540 screen; the camera sees 320 x 196 map
  // pixels and clamps the player at (0, 0) to (160, 98).
  const data::Room big = Room(40, 40, "scroll_x");
  const ScreenOffset x = Offset(big, {960, 540, false, {}});
  EXPECT_EQ(x.OffsetX, 480 - 3 * 160);
  EXPECT_EQ(x.OffsetY, (540 - 1920) / 2) << "scroll_x keeps the centred vertical offset";
  const ScreenOffset y = Offset(Room(40, 40, "scroll_y"), {960, 540, false, {}});
  EXPECT_EQ(y.OffsetX, (960 - 1920) / 2);
  // The view is (540 + 48) / 3 = 196 map pixels high, so the focus is 98 and the offset 270 - 294
  // = -24.
  EXPECT_EQ(y.OffsetY, 270 - 3 * 98);
  const ScreenOffset both = Offset(Room(40, 40, "scroll_xy"), {960, 540, true, {}});
  EXPECT_EQ(both.OffsetX, 0);
  EXPECT_EQ(both.OffsetY, 0) << "an extra bottom grid: the camera sees 180 pixels, top bound 90";
  EXPECT_EQ(camera_.FocusingPoint(), (character::Point{160, 90}));
}

TEST_F(ScreenOffsetTest, UnsetSizesAreTenByTwentyTwoTiles) {
  // The sizes 0 and -1 count as unset: the default width of 480 leaves 240 on each side, and 22
  // tiles are 1056 high, exactly the screen's height.
  const ScreenOffset offset = Offset(Room(0, -1, "fix_center"), {960, 1056, true, {}});
  EXPECT_EQ(offset.OffsetX, (960 - 480) / 2);
  EXPECT_EQ(offset.OffsetY, 0);
}

TEST_F(ScreenOffsetTest, TheShakeMovesTheRoomInEveryMode) {
  for (const char* mode : {"scroll_x", "scroll_y", "scroll_xy", "fix_bottom", "fix_center"}) {
    // Both calls update the same camera, so in the scrolling modes the comparison needs its focus
    // to be equal after each.
    const ScreenOffset still = Offset(Room(20, 20, mode), {960, 540, false, {}});
    const ScreenOffset shaken = Offset(Room(20, 20, mode), {960, 540, false, {6, -3}});
    EXPECT_EQ(shaken.OffsetX, still.OffsetX + 6) << mode;
    EXPECT_EQ(shaken.OffsetY, still.OffsetY - 3) << mode;
  }
}

TEST_F(ScreenOffsetTest, ALayoutModeOfNoKindIsAnErrorValue) {
  for (const char* mode : {"", "zoom"}) {
    // Calls UpdateOffset directly because the Offset helper would count the expected error as a
    // test failure.
    base::Result<ScreenOffset> offset = UpdateOffset(camera_, game_, Room(10, 10, mode), {960, 540, false, {}});
    ASSERT_FALSE(offset);
    EXPECT_EQ(offset.error().Message(), std::string("invalid layout mode: ") + mode);
  }
}

}  // namespace
}  // namespace gamestate
