/*
 * Checks that a search through MemoizedMap finds the same routes as one on the bare grid, and that
 * the wrapped map is asked no more than once per room tile. CountingMap sits beneath the memo and
 * counts the questions that get through.
 */
#include "internal/path/memoized_map.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "internal/path/grid_test_util.h"

namespace path {
namespace {

// A grid that counts what it was asked, tile by tile.
class CountingMap : public testing::GridMap {
 public:
  using GridMap::GridMap;
  bool EventExistsAt(int64_t x, int64_t y) override {
    ++events[{x, y}];
    return GridMap::EventExistsAt(x, y);
  }
  bool PassableAt(int64_t x, int64_t y) override {
    ++passable[{x, y}];
    return GridMap::PassableAt(x, y);
  }
  std::map<std::pair<int64_t, int64_t>, int> events;
  std::map<std::pair<int64_t, int64_t>, int> passable;
};

TEST(MemoizedMapTest, GivesTheSameRoutesAskingOncePerTileOfTheRoom) {
  const std::vector<std::string> rows = {
      "....e.",
      ".##.#.",
      "...#..",
      ".e....",
  };
  for (bool diagonal : {false, true}) {
    // In order: a free corner, a wall that is entered only as a refused goal, a tile far outside
    // that is never reached, and a free tile with an event.
    for (const auto& [gx, gy] : {std::pair{5, 3}, std::pair{4, 1}, std::pair{9, 9}, std::pair{1, 3}}) {
      testing::GridMap plain(rows);
      CountingMap counted(rows);
      MemoizedMap once(counted, 6, 4);
      const Result want = Calc(plain, 0, 0, gx, gy, false, diagonal);
      const Result got = Calc(once, 0, 0, gx, gy, false, diagonal);
      EXPECT_EQ(got.Route, want.Route) << gx << ", " << gy << " diagonal " << diagonal;
      EXPECT_EQ(got.X, want.X);
      EXPECT_EQ(got.Y, want.Y);
      for (const auto& [tile, count] : counted.passable) {
        const bool inRoom = tile.first >= 0 && tile.second >= 0 && tile.first < 6 && tile.second < 4;
        if (inRoom) {
          EXPECT_EQ(count, 1) << tile.first << ", " << tile.second;
        }
      }
      // No room check is needed here: the search asks about events only on tiles it may enter, and
      // the outside goal (9, 9) is never next to one it reaches.
      for (const auto& [tile, count] : counted.events) EXPECT_EQ(count, 1) << tile.first << ", " << tile.second;
    }
  }
}

TEST(MemoizedMapTest, TilesOutsideAndRoomsOfNoSizeAreAskedEachTime) {
  CountingMap counted({"..", ".."});
  MemoizedMap once(counted, 2, 2);
  EXPECT_FALSE(once.PassableAt(-1, 0));
  EXPECT_FALSE(once.PassableAt(-1, 0));
  EXPECT_EQ((counted.passable[{-1, 0}]), 2);
  // A width of 0 remembers nothing, yet the wrapped 2 x 2 grid still answers for (1, 1).
  MemoizedMap none(counted, 0, 5);
  EXPECT_TRUE(none.PassableAt(1, 1));
  EXPECT_TRUE(none.PassableAt(1, 1));
  EXPECT_EQ((counted.passable[{1, 1}]), 2);
}

}  // namespace
}  // namespace path
