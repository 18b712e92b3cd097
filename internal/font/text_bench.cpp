// The cost of text per frame: a 200-character message measured and drawn
// glyph by glyph with a warm glyph cache, the same through the palette, and
// the start-up cost of the embedded faces.
#include <benchmark/benchmark.h>

#include <memory>

#include "internal/font/draw_internal.h"
#include "internal/font/faces.h"
#include "veskel/glframe/glframe.h"
#include "veskel/text/testing/gl.h"

namespace {

const std::string Message =
    "The lantern flickered as Mara climbed the last steps of the tower. Below, the village lay quiet under the "
    "snow; above, the old bell waited. She drew a breath, counted to three, and pulled the rope with all her might.";

// The faces need no start-up work beyond the first lookup; the Han sheet is
// decompressed on the first Chinese face.
void BM_StartUpFirstGlyph(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(font::NarrowFace().GlyphAdvance(U'A'));
}
BENCHMARK(BM_StartUpFirstGlyph)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_StartUpHanSheet(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(&font::HanSheet());
}
BENCHMARK(BM_StartUpHanSheet)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartUpPalettes(benchmark::State& state) {
  for (auto _ : state) {
    veskel::glframe::Frame frame;
    font::WarmUpPalettes();
  }
}
BENCHMARK(BM_StartUpPalettes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each iteration measures and draws the message; the frame that sends the
// draws to the GPU ends outside the timing, so the figure is the CPU cost of
// the text work per frame.
void Frame(benchmark::State& state, const font::DrawTextOptions& op) {
  auto screen = veskel::NewImage(640, 480);
  auto frame = std::make_unique<veskel::glframe::Frame>();
  for (auto _ : state) {
    auto [w, h] = font::MeasureSizeWithScale(2, Message, op.Language);
    benchmark::DoNotOptimize(w + h);
    font::DrawText(*screen, Message, 10, 10, op);
    state.PauseTiming();
    frame.reset();
    frame = std::make_unique<veskel::glframe::Frame>();
    state.ResumeTiming();
  }
}

void BM_MessageGlyphByGlyph(benchmark::State& state) {
  font::DrawTextOptions op;
  op.Language = languagetag::Language::MustParse("en");
  op.ColorPositions =
      std::vector<font::ColorPosition>{{0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}, {40, {0xFFFF, 0, 0, 0xFFFF}}};
  Frame(state, op);
}
BENCHMARK(BM_MessageGlyphByGlyph)->Unit(benchmark::kMicrosecond);

void BM_MessageFrench(benchmark::State& state) {
  font::DrawTextOptions op;
  op.Language = languagetag::Language::MustParse("fr");
  op.ColorPositions = std::vector<font::ColorPosition>{{0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}};
  Frame(state, op);
}
BENCHMARK(BM_MessageFrench)->Unit(benchmark::kMicrosecond);

void BM_MessagePalette(benchmark::State& state) {
  font::DrawTextOptions op;
  op.Language = languagetag::Language::MustParse("en");
  op.Color = veskel::RGBA64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  Frame(state, op);
}
BENCHMARK(BM_MessagePalette)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ::testing::Environment* gl = veskel::glframe::NewEnvironment();
  gl->SetUp();
  {
    // The graphics' own first-use costs (shaders, the atlas) are not the
    // faces'.
    veskel::glframe::Frame frame;
    auto a = veskel::NewImage(16, 16);
    auto b = veskel::NewImage(16, 16);
    a->Fill(veskel::RGBA64{0xFFFF, 0, 0, 0xFFFF});
    b->DrawImage(*a);
    (void)b->At(0, 0);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
