// One frame of the busy scene without drawing: 200 animations of 30
// timelines updated, laid out, and their sprites sorted by priority. The
// cold variant first writes over a buffer larger than the caches (not
// timed), as drawing the frame before does to the scene's memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tessivo/bench/busy_scene.h"

namespace {

void BM_Frame200x30(benchmark::State& state) {
  tessivo::BusyScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.Frame().data());
  state.counters["sprites"] = static_cast<double>(scene.sprites());
}
BENCHMARK(BM_Frame200x30)->Unit(benchmark::kMillisecond);

void BM_Frame200x30Cold(benchmark::State& state) {
  tessivo::BusyScene scene;
  std::vector<char> other(size_t{64} << 20);
  char fill = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memset(other.data(), ++fill, other.size());
    benchmark::ClobberMemory();
    state.ResumeTiming();
    benchmark::DoNotOptimize(scene.Frame().data());
  }
  state.counters["sprites"] = static_cast<double>(scene.sprites());
}
BENCHMARK(BM_Frame200x30Cold)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
