// One frame of a busy scene drawn for real: 200 looping animations of 30
// timelines each updated, laid out, sorted by priority and drawn sprite by
// sprite onto a 1280 x 720 image through the engine (OpenGL on the test
// display). Reports the frame-loop thread's CPU time per frame and the
// draw calls that reach the driver per frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tessivo/animation.h"
#include "tessivo/bench/busy_scene.h"
#include "tessivo/screen.h"
#include "veskel/glframe/glframe.h"

namespace {

void Check(const base::Result<>& r) {
  if (!r) {
    std::fprintf(stderr, "draw_bench: %s\n", r.error().Message().c_str());
    std::exit(1);
  }
}

// CPU time of the calling thread or of the whole process (the driver's
// threads too), in milliseconds.
double CpuMillis(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double ThreadMillis() { return CpuMillis(CLOCK_THREAD_CPUTIME_ID); }

class Images : public tessivo::VeskelAssetInterface {
 public:
  std::shared_ptr<veskel::Image> cell;
  veskel::Image* GetImage(std::string_view) override { return cell.get(); }
};

// Argument 1: the sprites drawn one call each; 0: as one list.
void BM_DrawnFrame200x30(benchmark::State& state) {
  const bool one_by_one = state.range(0) != 0;
  Check(veskel::glframe::BeginFrame());
  tessivo::BusyScene scene;
  Images images;
  veskel::RGBAImage pixels(veskel::Rectangle{0, 0, 64, 16});
  for (size_t i = 0; i < pixels.Pix.size(); ++i) pixels.Pix[i] = static_cast<uint8_t>(i * 7);
  images.cell = veskel::NewImageFromImage(pixels);
  auto screen = veskel::NewImage(1280, 720);
  tessivo::Screen drawer;
  Check(veskel::glframe::EndFrame());
  const int64_t calls_before = veskel::glframe::DriverDrawCalls();
  int64_t frames = 0;
  double start = 0, layout = 0, draw = 0, end = 0;
  const double process_before = CpuMillis(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) {
    const double ts = ThreadMillis();
    Check(veskel::glframe::BeginFrame());
    screen->Clear();
    const double t0 = ThreadMillis();
    const std::vector<tessivo::Sprite>& sprites = scene.Frame();
    const double t1 = ThreadMillis();
    if (one_by_one) {
      for (const tessivo::Sprite& s : sprites) drawer.DrawTessivoSprite(*screen, images, s, 100, 50);
    } else {
      drawer.DrawTessivoSprites(*screen, images, sprites, 100, 50);
    }
    const double t2 = ThreadMillis();
    Check(veskel::glframe::EndFrame());
    end += ThreadMillis() - t2;
    draw += t2 - t1;
    layout += t1 - t0;
    start += t0 - ts;
    ++frames;
  }
  const double process = CpuMillis(CLOCK_PROCESS_CPUTIME_ID) - process_before;
  // The thread's CPU per frame in its four parts: the frame's start (with
  // the screen's clear), update and layout with the sort, the sprites' draw
  // calls, and the frame's end (the queued drawing handed to OpenGL); and
  // the whole process's CPU per frame, the driver's threads included.
  state.counters["start_ms"] = start / static_cast<double>(frames);
  state.counters["layout_ms"] = layout / static_cast<double>(frames);
  state.counters["draw_ms"] = draw / static_cast<double>(frames);
  state.counters["end_ms"] = end / static_cast<double>(frames);
  state.counters["process_ms"] = process / static_cast<double>(frames);
  state.counters["sprites"] = static_cast<double>(scene.sprites());
  state.counters["draw_calls"] =
      static_cast<double>(veskel::glframe::DriverDrawCalls() - calls_before) / static_cast<double>(frames);
}
BENCHMARK(BM_DrawnFrame200x30)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::unique_ptr<::testing::Environment> display(veskel::glframe::NewEnvironment());
  display->SetUp();
  benchmark::RunSpecifiedBenchmarks();
  display->TearDown();
  benchmark::Shutdown();
  return 0;
}
