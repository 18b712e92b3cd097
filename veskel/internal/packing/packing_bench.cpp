// Packer throughput for the atlas's workload: sprite-sized rectangles with a
// one-pixel border on each side, pages of 1024 growing up to 16384.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "veskel/internal/packing/packing.h"

namespace veskel::packing {
namespace {

constexpr int kPageSize = 1024;
constexpr int kMaxSize = 16384;

struct Size {
  int width;
  int height;
};

// Sides from 8 to 256, log-uniform (as many 8..16 sprites as 128..256 ones),
// mostly square-ish, plus the atlas's 2-pixel border.
std::vector<Size> SpriteSizes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> logSide(std::log(8.0), std::log(256.0));
  std::uniform_real_distribution<double> aspect(0.5, 2.0);
  std::vector<Size> sizes;
  sizes.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const double side = std::exp(logSide(rng));
    const int w = static_cast<int>(std::lround(side));
    const int h = std::clamp(static_cast<int>(std::lround(side * aspect(rng))), 8, 256);
    sizes.push_back({w + 2, h + 2});
  }
  return sizes;
}

// Allocates as the atlas does: on failure, extend by 1, 2, ... doublings
// until the rectangle fits or the page refuses.
Node* AllocGrowing(Page& page, Size s) {
  if (Node* n = page.Alloc(s.width, s.height)) return n;
  for (int count = 1; page.Extend(count); ++count) {
    if (Node* n = page.Alloc(s.width, s.height)) {
      page.CommitExtension();
      return n;
    }
    page.RollbackExtension();
  }
  return nullptr;
}

// Fills a fresh page with range(0) sprites.
void BM_FillPage(benchmark::State& state) {
  const auto sizes = SpriteSizes(static_cast<size_t>(state.range(0)), 1);
  size_t placed = 0;
  for (auto _ : state) {
    Page page = NewPage(kPageSize, kMaxSize);
    placed = 0;
    for (const Size& s : sizes) placed += AllocGrowing(page, s) != nullptr;
    benchmark::DoNotOptimize(page);
    state.PauseTiming();
    page = NewPage(kPageSize, kMaxSize);  // the teardown is not part of the fill
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["placed"] = static_cast<double>(placed);
}
BENCHMARK(BM_FillPage)->Arg(256)->Arg(1024)->Arg(4096);

// A page holding range(0) sprites in steady state: each item frees a random
// live sprite and allocates a new one of a random size.
void BM_Churn(benchmark::State& state) {
  const size_t live = static_cast<size_t>(state.range(0));
  const auto initial = SpriteSizes(live, 2);
  const auto next = SpriteSizes(4096, 3);
  std::mt19937 rng(4);
  std::vector<size_t> victims(4096);
  for (size_t& v : victims) v = std::uniform_int_distribution<size_t>(0, live - 1)(rng);

  Page page = NewPage(kPageSize, kMaxSize);
  std::vector<Node*> nodes;
  for (const Size& s : initial) nodes.push_back(AllocGrowing(page, s));
  size_t i = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    Node*& slot = nodes[victims[i % victims.size()]];
    if (slot != nullptr) page.Free(slot);
    slot = AllocGrowing(page, next[i % next.size()]);
    failed += slot == nullptr;
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["side"] = page.Size();
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_Churn)->Arg(256)->Arg(1024)->Arg(4096);

}  // namespace
}  // namespace veskel::packing

BENCHMARK_MAIN();
