// The sample game's walls, water and trees stop the player, run by the real
// game with the game's interpreter pool in the headless tick runner: an
// arrow held towards a room's wall, its pond or a tree walks the player to
// the last open tile. Without the rooms' passage data the player walked
// onto the walls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "internal/gamestate/interpreter_pool.h"
#include "tools/tickrunner/data_folder_test_util.h"
#include "tools/tickrunner/tickrunner.h"

namespace tools::tickrunner {
namespace {

#if defined(TICKRUNNER_SAMPLE_GAME_DIR)

using gamestate::testutil::Number;

struct WallCase {
  const char* name;
  Start start;
  const char* keys;
  int64_t wantX, wantY;
};

TEST(SampleWallsRunTest, AHeldArrowStopsBeforeWhatBlocks) {
  const std::vector<WallCase> cases = {
      // The square: the pond's shore at (3, 3) to (5, 4), left of (6, 4).
      {"square, the pond", {1, 8, 4, data::DirLeft}, "left@5+60", 6, 4},
      // The grove: its top wall in row 0 above (2, 1).
      {"grove, the wall", {4, 2, 4, data::DirUp}, "up@5+60", 2, 1},
      // The grove: the tree at (4, 1) above (4, 2).
      {"grove, a tree", {4, 4, 4, data::DirUp}, "up@5+60", 4, 2},
      // The garden: its intro's balloon closed, then its bottom wall in
      // row 11 below (2, 10).
      {"garden, the wall", {2, 2, 5, data::DirDown}, "enter@80+3,down@100+160", 2, 10},
  };
  for (const WallCase& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::vector<KeyPress>> keys = ParseKeys(c.keys);
    ASSERT_TRUE(keys) << keys.error().Message();
    Options options{TICKRUNNER_SAMPLE_GAME_DIR, 300};
    options.StartAt = c.start;
    options.Keys = *keys;
    gamestate::InterpreterPool pool;
    base::Result<Report> report = RunGame(options, pool);
    ASSERT_TRUE(report) << report.error().Message();
    const easymsgpack::Value saved = testutil::SavedValue(report->SavedGame);
    EXPECT_EQ(Number(saved, {"currentMap", "roomId"}), c.start.RoomID);
    EXPECT_EQ(Number(saved, {"currentMap", "player", "x"}), c.wantX);
    EXPECT_EQ(Number(saved, {"currentMap", "player", "y"}), c.wantY);
  }
}

#endif

}  // namespace
}  // namespace tools::tickrunner
