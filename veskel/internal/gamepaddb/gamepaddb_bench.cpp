// Parsing the embedded mapping texts, as the program does at start-up.
#include <benchmark/benchmark.h>

#include "veskel/internal/gamepaddb/gamepaddb.h"

namespace veskel::gamepaddb {
namespace {

void BM_LoadEmbedded(benchmark::State& state) {
  for (auto _ : state) LoadEmbedded();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(DatabaseText().size() + AdditionalGLFWGamepads().size()));
}
BENCHMARK(BM_LoadEmbedded)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veskel::gamepaddb

BENCHMARK_MAIN();
