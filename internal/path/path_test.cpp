/*
 * Tests the route search in three ways: fixed rooms with known routes, special situations such as
 * wrapping coordinates and nested searches, and random rooms compared with independent references.
 * In the random rooms Calc must match LinearScanCalc exactly, while BreadthFirstSteps and
 * CheapestCost confirm that the route is a shortest one and Walk confirms that it can be walked.
 * The last test covers the direction and turn helpers for route steps.
 */
#include "internal/path/path.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "internal/path/grid_test_util.h"
#include "internal/path/linear_scan_reference.h"

namespace path {
namespace {

using testing::GridMap;
using Route = std::vector<RouteCommand>;

constexpr RouteCommand U = RouteCommandMoveUp, R = RouteCommandMoveRight, D = RouteCommandMoveDown,
                       L = RouteCommandMoveLeft, DR = RouteCommandMoveDownRight, TR = RouteCommandTurnRight,
                       TD = RouteCommandTurnDown, TL = RouteCommandTurnLeft;

const std::vector<std::string> Open = {".....", ".....", ".....", ".....", "....."};

// One search and its expected result. A route of nullopt means no way and goes with the reached
// tile (0, 0); an empty Route means that the start is already the goal.
struct RouteCase {
  const char* name;
  std::vector<std::string> rows;
  int64_t sx, sy, gx, gy;
  bool mustReachGoal;
  bool diagonal;
  std::optional<Route> route;
  int64_t reachedX, reachedY;
};

TEST(PathTest, Routes) {
  // The order f, then Y, then X decides between equal routes. In "rows first" (1, 0) and (0, 1)
  // both have f = 10000 + 3 * 7071 = 31213, and the smaller Y is taken first, which leads to R, R,
  // D, D. In "fewer tag changes" the way over the '1' costs 10001 + 10001 = 20002 against 20000
  // below it.
  const RouteCase cases[] = {
      {"straight", Open, 0, 0, 3, 0, false, false, Route{R, R, R}, 3, 0},
      {"rows first", Open, 0, 0, 2, 2, false, false, Route{R, R, D, D}, 2, 2},
      {"rows first back", Open, 2, 2, 0, 0, false, false, Route{U, U, L, L}, 0, 0},
      {"diagonal", Open, 0, 0, 2, 2, false, true, Route{DR, DR}, 2, 2},
      {"no corner cutting", {".#...", ".....", "....."}, 0, 0, 2, 2, false, true, Route{D, DR, R}, 2, 2},
      {"tapped wall", {"...#.", "....."}, 0, 0, 3, 0, false, false, Route{R, R, TR}, 2, 0},
      {"wall must be reached", {"...#.", "....."}, 0, 0, 3, 0, true, false, std::nullopt, 0, 0},
      {"wall never entered diagonally", {"...", ".#.", "..."}, 0, 0, 1, 1, false, true, Route{R, TD}, 1, 0},
      {"plain", {"..", ".."}, 0, 0, 1, 1, false, false, Route{R, D}, 1, 1},
      {"fewer tag changes", {".1", ".."}, 0, 0, 1, 1, false, false, Route{D, R}, 1, 1},
      {"fewer events", {".e", ".."}, 0, 0, 1, 1, false, false, Route{D, R}, 1, 1},
      {"tapped event", {"..E", "..."}, 0, 0, 2, 0, false, false, Route{R, TR}, 1, 0},
      {"closed in", {"..#..", ".#.#.", "..#.."}, 0, 0, 2, 1, false, false, std::nullopt, 0, 0},
      {"closed in diagonal", {"..#..", ".#.#.", "..#.."}, 0, 0, 2, 1, false, true, std::nullopt, 0, 0},
      {"already there", Open, 1, 1, 1, 1, false, false, Route{}, 1, 1},
      {"standing on a refused goal", {"#"}, 0, 0, 0, 0, false, false, Route{}, 0, 0},
      {"standing on a refused goal that must be reached", {"#"}, 0, 0, 0, 0, true, false, std::nullopt, 0, 0},
      {"unreachable", {"..#.."}, 0, 0, 4, 0, false, true, std::nullopt, 0, 0},
      // Goals outside the room: beside it the goal is refused but reachable.
      {"goal beside the room", {"..."}, 2, 0, -1, 0, false, false, Route{L, L, TL}, 0, 0},
      {"goal far outside", Open, 0, 0, INT64_MIN, INT64_MAX, false, true, std::nullopt, 0, 0},
      {"goal far outside, positive", Open, 4, 4, INT64_MAX, INT64_MAX, false, false, std::nullopt, 0, 0},
  };
  for (const RouteCase& c : cases) {
    GridMap map(c.rows);
    const Result got = Calc(map, c.sx, c.sy, c.gx, c.gy, c.mustReachGoal, c.diagonal);
    EXPECT_EQ(got.Route, c.route) << c.name;
    EXPECT_EQ(got.X, c.reachedX) << c.name;
    EXPECT_EQ(got.Y, c.reachedY) << c.name;
    // Keeps the goal at x = -1 beside the room and leaves out the goals at the INT64 limits.
    if (c.gx > -2 && c.gx < 100 && c.gy < 100) {  // the reference's plain arithmetic
      const Result literal = reference::LinearScanCalc(map, c.sx, c.sy, c.gx, c.gy, c.mustReachGoal, c.diagonal);
      EXPECT_EQ(literal.Route, c.route) << c.name << " (reference)";
    }
  }
}

// The start on the room's edge of the number range: neighbours wrap instead
// of overflowing and are outside the room.
TEST(PathTest, StartAtTheEndOfTheNumberRange) {
  GridMap map(Open);
  // The step right from INT64_MAX wraps to INT64_MIN, still outside the room. No neighbour is
  // passable, so the search ends after the start.
  const Result got = Calc(map, INT64_MAX, INT64_MIN, 0, 0, false, true);
  EXPECT_FALSE(got.Route);
}

// A map whose queries run a search of their own (the thread's shared search
// memory is busy then) still gets both routes right.
TEST(PathTest, SearchInsideAMapQuery) {
  class NestingMap : public GridMap {
   public:
    using GridMap::GridMap;
    std::optional<Result> inner;
    bool PassableAt(int64_t x, int64_t y) override {
      // The first question of the outer search starts the inner one, while the outer holds the
      // shared memory. The inner search asks a plain GridMap, so it does not nest further, and
      // once inner is set later questions go straight to the grid.
      if (!inner) {
        GridMap other({"..", ".."});
        inner = Calc(other, 0, 0, 1, 1, false, false);
      }
      return GridMap::PassableAt(x, y);
    }
  };
  NestingMap map({"...", ".#.", "..."});
  const Result outer = Calc(map, 0, 0, 2, 2, false, false);
  EXPECT_EQ(outer.Route, (Route{R, R, D, D}));
  ASSERT_TRUE(map.inner);
  EXPECT_EQ(map.inner->Route, (Route{R, D}));
}

// Reference: breadth-first over the same moves (straight steps, a refused
// goal entered only straight): the fewest steps to the goal, or -1.
int64_t BreadthFirstSteps(GridMap& map, int64_t sx, int64_t sy, int64_t gx, int64_t gy) {
  // Also serves as the visited set: a tile gets its count when first seen, which in breadth-first
  // order is its smallest.
  std::map<std::pair<int64_t, int64_t>, int64_t> steps = {{{sx, sy}, 0}};
  std::deque<std::pair<int64_t, int64_t>> queue = {{sx, sy}};
  while (!queue.empty()) {
    // Copied, not referenced, because pop_front destroys the element.
    const auto [x, y] = queue.front();
    queue.pop_front();
    if (x == gx && y == gy) return steps[{x, y}];
    for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {0, -1}, {-1, 0}}) {
      const std::pair<int64_t, int64_t> n{x + dx, y + dy};
      if (steps.contains(n)) continue;
      // A refused goal may be entered but is never left, since the search returns as soon as it is
      // taken.
      if (!map.PassableAt(n.first, n.second) && n != std::pair{gx, gy}) continue;
      steps[n] = steps[{x, y}] + 1;
      queue.push_back(n);
    }
  }
  return -1;
}

// Reference with diagonals: the cheapest cost (10000 straight, 14142
// diagonal, no corner cutting), or -1.
int64_t CheapestCost(GridMap& map, int64_t sx, int64_t sy, int64_t gx, int64_t gy) {
  using Item = std::pair<int64_t, std::pair<int64_t, int64_t>>;
  // std::greater makes the cheapest item come out first.
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  std::map<std::pair<int64_t, int64_t>, int64_t> best = {{{sx, sy}, 0}};
  queue.push({0, {sx, sy}});
  while (!queue.empty()) {
    const auto [cost, at] = queue.top();
    queue.pop();
    // A tile that became cheaper after it was queued has a newer item, so this one is out of date.
    if (cost != best[at]) continue;
    if (at == std::pair{gx, gy}) return cost;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (dx == 0 && dy == 0) continue;
        const std::pair<int64_t, int64_t> n{at.first + dx, at.second + dy};
        const bool straight = dx == 0 || dy == 0;
        if (!map.PassableAt(n.first, n.second) && !(n == std::pair{gx, gy} && straight)) continue;
        if (!straight && !(map.PassableAt(n.first, at.second) && map.PassableAt(at.first, n.second))) continue;
        // Tag and event penalties are left out, to match the cost that Walk adds up.
        const int64_t t = cost + (straight ? 10000 : 14142);
        if (auto it = best.find(n); it != best.end() && it->second <= t) continue;
        best[n] = t;
        queue.push({t, n});
      }
    }
  }
  return -1;
}

// Walks the route on the map: every move enters a free tile (or the goal
// last) without cutting a corner; a turn comes only last, towards the goal.
// Gives the tile it ends on and the route's cost without penalties.
std::pair<std::pair<int64_t, int64_t>, int64_t> Walk(GridMap& map, const Route& route, int64_t x, int64_t y,
                                                     int64_t gx, int64_t gy) {
  // Indexed by the move commands 0 to 7, clockwise from up, with y growing downwards.
  static const int64_t Dx[] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int64_t Dy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  int64_t cost = 0;
  for (size_t i = 0; i < route.size(); ++i) {
    const bool last = i + 1 == route.size();
    if (Turn(route[i])) {
      EXPECT_TRUE(last);
      // The four turns map to the straight moves 0, 2, 4 and 6: a turn right is 9, so 2 * (9 - 8)
      // = 2, the offset (1, 0).
      const int index = 2 * (route[i] - RouteCommandTurnUp);
      EXPECT_EQ(x + Dx[index], gx);
      EXPECT_EQ(y + Dy[index], gy);
      // A turn stands for the straight step into the refused goal, so it costs the same as that
      // step does in CheapestCost. The position stays beside the goal.
      cost += 10000;
      continue;
    }
    const int64_t nx = x + Dx[route[i]], ny = y + Dy[route[i]];
    const bool straight = Dx[route[i]] == 0 || Dy[route[i]] == 0;
    EXPECT_TRUE(map.PassableAt(nx, ny) || (last && straight && nx == gx && ny == gy));
    if (!straight) {
      EXPECT_TRUE(map.PassableAt(nx, y) && map.PassableAt(x, ny));
    }
    cost += straight ? 10000 : 14142;
    x = nx;
    y = ny;
  }
  return {{x, y}, cost};
}

TEST(PathTest, AgreesWithReferencesOnRandomRooms) {
  // The fixed seed gives the same sequence of rooms on every run, so a failing round can be
  // repeated.
  std::mt19937 random(20261216);
  for (int round = 0; round < 1500; ++round) {
    const int w = 1 + static_cast<int>(random() % 12), h = 1 + static_cast<int>(random() % 9);
    std::vector<std::string> rows(h, std::string(w, '.'));
    // Repeated entries set the odds: 4 of the 12 are impassable (three '#' and one 'E'), the other
    // 8 are free.
    const char kinds[] = {'.', '.', '.', '.', '.', '#', '#', '#', 'e', 'E', '1', '2'};
    for (std::string& row : rows) {
      for (char& c : row) c = kinds[random() % std::size(kinds)];
    }
    GridMap map(rows);
    // The start may land on a wall, or on the goal; the search must cope with both.
    const int64_t sx = random() % w, sy = random() % h;
    // Goals anywhere in the room or just beside it.
    const int64_t gx = static_cast<int64_t>(random() % (w + 2)) - 1, gy = static_cast<int64_t>(random() % (h + 2)) - 1;
    const bool mustReach = random() % 2 == 0, diagonal = random() % 2 == 0;
    const std::string where = "room " + std::to_string(round) + " from " + std::to_string(sx) + "," +
                              std::to_string(sy) + " to " + std::to_string(gx) + "," + std::to_string(gy) +
                              (diagonal ? " diagonal" : "") + (mustReach ? " must reach" : "");

    const Result got = Calc(map, sx, sy, gx, gy, mustReach, diagonal);
    const Result literal = reference::LinearScanCalc(map, sx, sy, gx, gy, mustReach, diagonal);
    ASSERT_EQ(got.Route, literal.Route) << where;
    ASSERT_EQ(std::pair(got.X, got.Y), std::pair(literal.X, literal.Y)) << where;

    const bool refused = !map.PassableAt(gx, gy);
    const int64_t steps = BreadthFirstSteps(map, sx, sy, gx, gy);
    // Straight steps decide this for diagonal searches too: a diagonal step needs both tiles
    // beside it free, so two straight steps can always replace it and it opens no new tiles.
    const bool expectRoute = steps >= 0 && !(refused && mustReach);
    ASSERT_EQ(got.Route.has_value(), expectRoute) << where;
    if (!got.Route) {
      EXPECT_EQ(std::pair(got.X, got.Y), std::pair(int64_t{0}, int64_t{0})) << where;
      continue;
    }
    const auto [end, cost] = Walk(map, *got.Route, sx, sy, gx, gy);
    EXPECT_EQ(end, std::pair(got.X, got.Y)) << where;
    if (diagonal) {
      // Both costs are without penalties. These are at most 3 a step, small beside the step costs,
      // so the route found should also be the cheapest without them.
      EXPECT_EQ(cost, CheapestCost(map, sx, sy, gx, gy)) << where;
    } else {
      // A final turn counts as a step, as entering the goal does in the reference. Rooms have at
      // most 12 * 9 = 108 tiles, so penalties add up to at most 3 * 108 = 324 and can never
      // outweigh a saved step of 10000.
      EXPECT_EQ(static_cast<int64_t>(got.Route->size()), steps) << where;
    }
  }
}

TEST(PathTest, DirOfSteps) {
  const std::pair<RouteCommand, data::Dir> cases[] = {
      {RouteCommandMoveUp, data::DirUp},         {RouteCommandMoveUpRight, data::DirUpRight},
      {RouteCommandMoveRight, data::DirRight},   {RouteCommandMoveDownRight, data::DirDownRight},
      {RouteCommandMoveDown, data::DirDown},     {RouteCommandMoveDownLeft, data::DirDownLeft},
      {RouteCommandMoveLeft, data::DirLeft},     {RouteCommandMoveUpLeft, data::DirUpLeft},
      {RouteCommandTurnUp, data::DirUp},         {RouteCommandTurnRight, data::DirRight},
      {RouteCommandTurnDown, data::DirDown},     {RouteCommandTurnLeft, data::DirLeft},
  };
  for (auto [step, dir] : cases) {
    EXPECT_EQ(Dir(step), dir) << step;
    EXPECT_EQ(Turn(step), step >= RouteCommandTurnUp) << step;
  }
  // The values just outside the valid range 0 to 11, one on each side.
  for (int bad : {-1, 12}) {
    try {
      (void)Dir(static_cast<RouteCommand>(bad));
      // Reached only when Dir returns instead of throwing.
      FAIL() << "no stop for " << bad;
    } catch (const base::Panic& panic) {
      EXPECT_EQ(panic.message(), "path: invalid command: " + std::to_string(bad) + " at RouteCommandsToEventCommands");
    }
  }
}

}  // namespace
}  // namespace path
