// ColorM::Element per call, reading all 20 elements of a matrix in each of
// its forms: unset (the identity), a kept scale, and a full matrix (its
// peer: a shared matrix read in place). Counts heap allocations per call.
#include <benchmark/benchmark.h>

#include "base/heap_count.h"
#include "veskel/colorm.h"

namespace veskel {
namespace {

void ReadElements(benchmark::State& state, const ColorM& cm) {
  const int64_t before = base::HeapAllocations();
  for (auto _ : state) {
    for (int i = 0; i < ColorMDim - 1; i++) {
      for (int j = 0; j < ColorMDim; j++) benchmark::DoNotOptimize(cm.Element(i, j));
    }
  }
  const int64_t allocated = base::HeapAllocations() - before;
  const double calls = static_cast<double>(state.iterations()) * (ColorMDim - 1) * ColorMDim;
  state.SetItemsProcessed(static_cast<int64_t>(calls));
  state.counters["allocs_per_call"] = static_cast<double>(allocated) / calls;
}

void BM_ElementOfIdentity(benchmark::State& state) { ReadElements(state, ColorM()); }

void BM_ElementOfScale(benchmark::State& state) {
  ColorM cm;
  cm.Scale(0.5, 0.25, 1, 0.75);
  ReadElements(state, cm);
}

void BM_ElementOfFullMatrix(benchmark::State& state) {
  ColorM cm;
  cm.Scale(0.5, 0.25, 1, 0.75);
  cm.Translate(0.1, 0, 0, 0);
  ReadElements(state, cm);
}

BENCHMARK(BM_ElementOfIdentity);
BENCHMARK(BM_ElementOfScale);
BENCHMARK(BM_ElementOfFullMatrix);

}  // namespace
}  // namespace veskel

BENCHMARK_MAIN();
