// The demo game through RunGame on the display (llvmpipe under Xvfb for
// comparable figures): ticks and frames per second over the three seconds
// after the first presented frame in
// the default FPS mode (vertical sync on; a display without vertical
// blanks does not hold the frames back), and the time from RunGame to the
// first presented frame. The engine runs one game per process, so each
// process reports one run; repeat the program for medians.
//
//   DISPLAY=:77 veskel_ui_run_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "veskel/image.h"
#include "veskel/internal/platform/window.h"
#include "veskel/internal/ui/ui.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace veskel {
namespace {

using Clock = std::chrono::steady_clock;

class DemoGame final : public Game {
 public:
  Clock::time_point start = Clock::now();
  Clock::time_point firstPresented{};
  int64_t ticks = 0;
  int64_t frames = 0;
  int64_t layouts = 0;

  base::Result<> Update() override {
    if (layouts < 2) return {};
    ++ticks;
    if (Clock::now() - firstPresented >= std::chrono::seconds(3)) ui::CurrentState().UI.Window()->SetShouldClose(true);
    return {};
  }
  void Draw(Image& screen) override {
    if (layouts >= 2) ++frames;
    auto [w, h] = screen.Size();
    screen.SubImage({0, 0, w / 2, h})->Fill({0xffff, 0, 0, 0xffff});
    screen.SubImage({w / 2, 0, w, h})->Fill({0, 0, 0xffff, 0xffff});
    screen.SubImage({0, 0, h / 5, h / 5})->Fill({0xffff, 0xffff, 0xffff, 0xffff});
  }
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override {
    // The second frame's layout comes after the first frame's buffer swap.
    if (++layouts == 2) firstPresented = Clock::now();
    return {960, 540};
  }
};

void BM_DemoRun(benchmark::State& state) {
  for (auto _ : state) {
    SetWindowResizingMode(WindowResizingModeOnlyFullscreenEnabled);
    SetWindowSizeLimits(480, 270, -1, -1);
    SetWindowSize(1280, 720);
    if (std::getenv("VESKEL_BENCH_VSYNC_OFF")) SetFPSMode(FPSModeVsyncOffMaximum);
    DemoGame game;
    game.start = Clock::now();
    base::Result<> r = RunGame(game);
    const double seconds = std::chrono::duration<double>(Clock::now() - game.firstPresented).count();
    if (!r) {
      state.SkipWithError(r.error().Message().c_str());
      return;
    }
    state.counters["ticks_per_s"] = static_cast<double>(game.ticks) / seconds;
    state.counters["frames_per_s"] = static_cast<double>(game.frames) / seconds;
    state.counters["first_frame_ms"] = std::chrono::duration<double, std::milli>(game.firstPresented - game.start).count();
  }
}
BENCHMARK(BM_DemoRun)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace veskel

BENCHMARK_MAIN();
