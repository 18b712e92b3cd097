// One frame of the busy scene without drawing: 200 animations of 30
// timelines updated, laid out, and their sprites sorted by priority.
#include <benchmark/benchmark.h>

#include "tessivo/bench/busy_scene.h"

namespace {

void BM_Frame200x30(benchmark::State& state) {
  tessivo::BusyScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.Frame().data());
  state.counters["sprites"] = static_cast<double>(scene.sprites());
}
BENCHMARK(BM_Frame200x30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
