// Quads queued and flushed per second: 10,000 sprites a frame from one
// source (every draw merges) and from four alternating sources (none
// merges). Also counts heap allocations per quad once warmed up.
#include <benchmark/benchmark.h>

#include "base/heap_count.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicscommand/recording_graphics.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicscommand {
namespace {

// A driver that only counts; recording would dominate the measurement.
class CountingGraphics final : public RecordingGraphics {
 public:
  // The four overrides a frame goes through do not call the base, so no records pile up between
  // frames. Calls not overridden, such as NewImage, are still recorded.
  base::Result<> DrawTriangles(graphicsdriver::ImageID, const graphicsdriver::Bindings&,
                               const graphicsdriver::DrawState&, const graphicsdriver::ColorM&, int indexLen,
                               int) override {
    draws++;
    indices += indexLen;
    return {};
  }
  base::Result<> SetVertices(std::span<const float> vertices, std::span<const uint16_t>) override {
    floats += static_cast<long>(vertices.size());
    return {};
  }
  base::Result<> Begin() override { return {}; }
  base::Result<> End(bool) override { return {}; }
  long draws = 0;
  long indices = 0;
  long floats = 0;
};

constexpr int kSprites = 10000;

void QueueAndFlush(benchmark::State& state, int sources) {
  CountingGraphics driver;
  auto dst = NewImage(1024, 1024);
  std::vector<std::shared_ptr<Image>> srcs;
  for (int i = 0; i < sources; i++) srcs.push_back(NewImage(256, 256));
  // Runs the queued image creations now, so that they are not part of any frame.
  if (!FlushCommands(driver)) state.SkipWithError("flush failed");
  // Target, draw state and colour matrix are the same for every quad, which leaves the source as
  // the only difference between the two benchmarks.
  const graphicsdriver::DrawState drawState{.DstRegion = {0, 0, 1024, 1024}, .SrcRegion = {0, 0, 32, 32}};
  const affine::ColorMPtr& identity = affine::Identity();

  auto frame = [&] {
    for (int i = 0; i < kSprites; i++) {
      // Lays the quads on a grid of 100 per row, 10 apart: quad 250 sits at (500, 20) and the last
      // one, 9999, at (990, 990).
      const float x = static_cast<float>(i % 100) * 10;
      const float y = static_cast<float>(i / 100) * 10;
      const std::span<float> v =
          graphicsdriver::QuadVertices(0, 0, 32.0f / 256, 32.0f / 256, 1, 0, 0, 1, x, y, 1, 1, 1, 1);
      // With four sources, quads 0 to 3 use sources 0 to 3 and quad 4 uses source 0 again, so
      // neighbours differ. With one source the index is always 0.
      dst->DrawTriangles({.Sources = {srcs[i % sources].get()}}, v, graphicsdriver::QuadIndices, identity, drawState);
    }
    return graphicsdriver::LockAndResetVertices([&] { return FlushCommands(driver); });
  };

  // Warm up: the queue's lists, the vertex pool and the record pool grow.
  for (int i = 0; i < 3; i++) frame();
  // Discards the warm-up's draws; the allocation count is likewise sampled only after it.
  driver.draws = 0;
  const int64_t before = base::HeapAllocations();
  long frames = 0;
  for (auto _ : state) {
    if (!frame()) state.SkipWithError("flush failed");
    frames++;
  }
  const int64_t allocated = base::HeapAllocations() - before;
  // One item is one quad, so the reported item rate is quads per second.
  state.SetItemsProcessed(state.iterations() * kSprites);
  // An average over all timed frames: 20,000 allocations in 2 frames would give 1.0 per quad.
  state.counters["allocs_per_quad"] = static_cast<double>(allocated) / (static_cast<double>(frames) * kSprites);
  state.counters["draw_calls_per_frame"] = static_cast<double>(driver.draws) / static_cast<double>(frames);
}

void BM_OneSource(benchmark::State& state) { QueueAndFlush(state, 1); }
void BM_FourAlternatingSources(benchmark::State& state) { QueueAndFlush(state, 4); }

// One iteration is a whole frame, so the time shown is microseconds per frame, not per quad.
BENCHMARK(BM_OneSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourAlternatingSources)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace veskel::graphicscommand

BENCHMARK_MAIN();
