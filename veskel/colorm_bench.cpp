// ColorM::Element per call, reading all 20 elements of a matrix in each of
// its forms: unset (the identity), a kept scale, and a full matrix (its
// peer: a shared matrix read in place). Counts heap allocations per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "veskel/colorm.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// The replacements pair malloc with free; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace veskel {
namespace {

void ReadElements(benchmark::State& state, const ColorM& cm) {
  const long before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < ColorMDim - 1; i++) {
      for (int j = 0; j < ColorMDim; j++) benchmark::DoNotOptimize(cm.Element(i, j));
    }
  }
  const long allocated = allocations.load() - before;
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
