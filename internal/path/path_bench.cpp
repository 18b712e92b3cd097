// Path search on a 100 x 100 room with 30% walls: the search as built (heap
// and position table) against the first written linear scan of the whole
// open set, over the same list of start and goal pairs.
#include <benchmark/benchmark.h>

#include <random>

#include "internal/path/grid_test_util.h"
#include "internal/path/linear_scan_reference.h"
#include "internal/path/path.h"

namespace path {
namespace {

struct Room {
  testing::GridMap map{std::vector<std::string>(100, std::string(100, '.'))};
  std::vector<std::array<int64_t, 4>> trips;  // start x, y, goal x, y

  Room() {
    std::mt19937 random(7);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        if (random() % 10 < 3) map.Set(x, y, '#');
      }
    }
    while (trips.size() < 64) {
      auto next = [&] { return static_cast<int64_t>(random() % 100); };
      const std::array<int64_t, 4> trip = {next(), next(), next(), next()};
      if (map.PassableAt(trip[0], trip[1]) && map.PassableAt(trip[2], trip[3])) trips.push_back(trip);
    }
  }
};

const Room& TheRoom() {
  static const Room room;
  return room;
}

template <class Search>
void Run(benchmark::State& state, Search search) {
  Room room = TheRoom();
  size_t i = 0;
  for (auto _ : state) {
    const auto& t = room.trips[i++ % room.trips.size()];
    Result result = search(room.map, t[0], t[1], t[2], t[3], false, state.range(0) != 0);
    benchmark::DoNotOptimize(result);
  }
  state.counters["searches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Heap(benchmark::State& state) { Run(state, Calc); }
void BM_LinearScan(benchmark::State& state) { Run(state, reference::LinearScanCalc); }

BENCHMARK(BM_Heap)->ArgName("diagonal")->Arg(0)->Arg(1);
BENCHMARK(BM_LinearScan)->ArgName("diagonal")->Arg(0)->Arg(1);

}  // namespace
}  // namespace path

BENCHMARK_MAIN();
