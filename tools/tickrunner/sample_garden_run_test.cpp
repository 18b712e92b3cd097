// The sample game's garden, run by the real game with the game's
// interpreter pool in the headless tick runner: its rain and grey tint
// stay in the garden. Entered before the lantern is lit, it rains there
// and the screen is tinted; its west exit clears both and puts the player
// beside the square's own way to the garden, not on it (a transfer onto
// that tile left the player standing on the way back, and the garden's
// weather and tint went on over the square).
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
using gamestate::testutil::Text;
using gamestate::testutil::Tween;

struct GardenCase {
  const char* name;
  const char* keys;
  int64_t wantRoom, wantX, wantY;
  const char* wantWeather;
  double wantGray;  // the screen tint's gray at the end, of 255
};

TEST(SampleGardenRunTest, TheRainAndTheTintStayInTheGarden) {
  const std::vector<GardenCase> cases = {
      // The intro's rain and tint (gray 60 in 40 ticks), its balloon closed.
      {"in the garden", "enter@80+3", 2, 1, 5, "rain", 60},
      // Then a step west onto the exit at (0, 5): the square, at (7, 5),
      // left of its path's end at (8, 5), dry and untinted.
      {"back on the square", "enter@80+3,left@100+3", 1, 7, 5, "none", 0},
  };
  for (const GardenCase& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::vector<KeyPress>> keys = ParseKeys(c.keys);
    ASSERT_TRUE(keys) << keys.error().Message();
    Options options{TICKRUNNER_SAMPLE_GAME_DIR, 240};
    options.StartAt = Start{2, 1, 5, data::DirLeft};
    options.Keys = *keys;
    gamestate::InterpreterPool pool;
    base::Result<Report> report = RunGame(options, pool);
    ASSERT_TRUE(report) << report.error().Message();
    const easymsgpack::Value saved = testutil::SavedValue(report->SavedGame);
    EXPECT_EQ(Number(saved, {"currentMap", "roomId"}), c.wantRoom);
    EXPECT_EQ(Number(saved, {"currentMap", "player", "x"}), c.wantX);
    EXPECT_EQ(Number(saved, {"currentMap", "player", "y"}), c.wantY);
    EXPECT_EQ(Text(saved, {"weatherType"}), c.wantWeather);
    EXPECT_DOUBLE_EQ(Tween(saved, {"screen", "tint", "gray"}).Current() * 255, c.wantGray);
  }
}

#endif

}  // namespace
}  // namespace tools::tickrunner
