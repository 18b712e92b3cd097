// The player's path search over a 100 x 100 room with 30% walls, through
// the map's real passability (passage overrides and tile layers), against a
// plain breadth-first search of the same grid through the same queries, over
// one list of start and goal tiles: the search as the tap move and the
// "target" moves run it, and over the answers taken once per tile
// (path::MemoizedMap). Times are per search.
//
//   ninja -C build/linux gamestate_path_search_bench && build/linux/internal/gamestate/gamestate_path_search_bench
#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "internal/gamestate/map_test_util.h"
#include "internal/path/memoized_map.h"
#include "internal/path/path.h"

namespace gamestate {
namespace {

constexpr int64_t Size = 100;

struct Room {
  Room() : room(testutil::RoomOf(Rows())), occupants(store), passability(room, tileSets, metadata, occupants) {
    occupants.SetPlayer(-1, -1);  // off the grid: blocks no tile
    std::mt19937 random(7);
    while (trips.size() < 64) {
      auto next = [&] { return static_cast<int64_t>(random() % Size); };
      const std::array<int64_t, 4> trip = {next(), next(), next(), next()};
      if (passability.PassableTile(trip[0], trip[1]) && passability.PassableTile(trip[2], trip[3])) {
        trips.push_back(trip);
      }
    }
  }
  static std::vector<std::string> Rows() {
    std::mt19937 random(3);
    std::vector<std::string> rows(Size, std::string(Size, '.'));
    for (std::string& row : rows) {
      for (char& c : row) c = random() % 10 < 3 ? (random() % 2 ? '#' : 'w') : '.';
    }
    return rows;
  }

  assets::Store store;
  testutil::MetadataTable metadata;
  std::vector<std::shared_ptr<data::TileSet>> tileSets = testutil::TestTileSets();
  data::Room room;
  testutil::Occupants occupants;
  Passability passability;
  std::vector<std::array<int64_t, 4>> trips;  // start x, y, goal x, y
};

// Breadth-first over the four neighbours; the length of the shortest way,
// -1 for none.
int64_t BreadthFirst(path::Map& map, int64_t sx, int64_t sy, int64_t gx, int64_t gy) {
  std::vector<int64_t> distance(static_cast<size_t>(Size * Size), -1);
  std::deque<std::pair<int64_t, int64_t>> open = {{sx, sy}};
  distance[static_cast<size_t>(sx + sy * Size)] = 0;
  constexpr std::array<std::pair<int64_t, int64_t>, 4> steps = {{{1, 0}, {0, 1}, {0, -1}, {-1, 0}}};
  while (!open.empty()) {
    const auto [x, y] = open.front();
    open.pop_front();
    const int64_t d = distance[static_cast<size_t>(x + y * Size)];
    if (x == gx && y == gy) return d;
    for (const auto& [dx, dy] : steps) {
      const int64_t nx = x + dx;
      const int64_t ny = y + dy;
      if (!map.PassableAt(nx, ny)) continue;
      int64_t& seen = distance[static_cast<size_t>(nx + ny * Size)];
      if (seen >= 0) continue;
      seen = d + 1;
      open.emplace_back(nx, ny);
    }
  }
  return -1;
}

Room& TheRoom() {
  static Room room;
  return room;
}

void BM_PathCalc(benchmark::State& state) {
  Room& room = TheRoom();
  MapForPath map(room.passability, false, false);
  size_t i = 0;
  for (auto _ : state) {
    const auto& t = room.trips[i++ % room.trips.size()];
    benchmark::DoNotOptimize(path::Calc(map, t[0], t[1], t[2], t[3], false, state.range(0) != 0));
  }
}

void BM_PathCalcOncePerTile(benchmark::State& state) {
  Room& room = TheRoom();
  MapForPath map(room.passability, false, false);
  size_t i = 0;
  for (auto _ : state) {
    const auto& t = room.trips[i++ % room.trips.size()];
    path::MemoizedMap once(map, Size, Size);
    benchmark::DoNotOptimize(path::Calc(once, t[0], t[1], t[2], t[3], false, state.range(0) != 0));
  }
}

void BM_BreadthFirst(benchmark::State& state) {
  Room& room = TheRoom();
  MapForPath map(room.passability, false, false);
  size_t i = 0;
  for (auto _ : state) {
    const auto& t = room.trips[i++ % room.trips.size()];
    benchmark::DoNotOptimize(BreadthFirst(map, t[0], t[1], t[2], t[3]));
  }
}

BENCHMARK(BM_PathCalc)->ArgName("diagonal")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathCalcOncePerTile)->ArgName("diagonal")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreadthFirst)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gamestate

BENCHMARK_MAIN();
