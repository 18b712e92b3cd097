// The busy scene as the engine really runs it: RunGame on the process's main
// thread, which makes every driver call (the command queue's flush and the
// buffer swap come to it through the call queue), and the game thread,
// whose Draw updates, lays out, sorts and draws the 200 animations of 30
// timelines onto the game's 1280 x 720 screen before the frame code ends
// the frame. Vertical sync is off. The benchmark runs on a third thread and
// asks the game for one frame per iteration.
//
// Reported per frame, in CPU milliseconds: the game thread's whole frame
// (game_ms) and of it the update with layout and sort (layout_ms) and the
// sprites' draw calls (draw_ms); the main thread (main_ms); the process,
// the driver's rasteriser threads included (process_ms).
//
// Needs a display:  DISPLAY=:77 tessivo_run_bench
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

#include "tessivo/bench/busy_scene.h"
#include "tessivo/screen.h"
#include "veskel/bench/frame_requests.h"
#include "veskel/image.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace {

int64_t Nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

clockid_t mainThreadClock;

struct FrameCPU {
  int64_t game = 0, layout = 0, draw = 0, main = 0, process = 0;
};

// A frame asks for nothing but itself.
struct Frame {};
using FrameRequests = veskel::bench::FrameRequests<FrameCPU, Frame>;

FrameRequests& Requests() {
  static FrameRequests requests;
  return requests;
}

class Images : public tessivo::VeskelAssetInterface {
 public:
  std::shared_ptr<veskel::Image> cell;
  veskel::Image* GetImage(std::string_view) override { return cell.get(); }
};

class BusyGame final : public veskel::Game {
 public:
  void Draw(veskel::Image& screen) override {
    const int64_t game = Nanos(CLOCK_THREAD_CPUTIME_ID), main = Nanos(mainThreadClock);
    const int64_t process = Nanos(CLOCK_PROCESS_CPUTIME_ID);
    const FrameCPU previous{game - start_.game, layout_, draw_, main - start_.main, process - start_.process};
    if (done_) return;
    Frame frame;
    if (!Requests().Next(previous, &frame)) {
      scene_.reset();
      images_.cell.reset();
      done_ = true;  // the next update ends the run
      return;
    }
    start_ = {Nanos(CLOCK_THREAD_CPUTIME_ID), 0, 0, Nanos(mainThreadClock), Nanos(CLOCK_PROCESS_CPUTIME_ID)};
    if (scene_ == nullptr) {
      scene_ = std::make_unique<tessivo::BusyScene>();
      veskel::RGBAImage pixels(veskel::Rectangle{0, 0, 64, 16});
      for (size_t i = 0; i < pixels.Pix.size(); ++i) pixels.Pix[i] = static_cast<uint8_t>(i * 7);
      images_.cell = veskel::NewImageFromImage(pixels);
    }
    const int64_t t0 = Nanos(CLOCK_THREAD_CPUTIME_ID);
    const std::vector<tessivo::Sprite>& sprites = scene_->Frame();
    const int64_t t1 = Nanos(CLOCK_THREAD_CPUTIME_ID);
    drawer_.DrawTessivoSprites(screen, images_, sprites, 100, 50);
    const int64_t t2 = Nanos(CLOCK_THREAD_CPUTIME_ID);
    layout_ = t1 - t0;
    draw_ = t2 - t1;
  }
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {1280, 720}; }
  base::Result<> Update() override {
    if (done_) return base::Fail(veskel::RegularTermination());
    return {};
  }

 private:
  bool done_ = false;  // Draw and Update run on the game thread
  std::unique_ptr<tessivo::BusyScene> scene_;
  Images images_;
  tessivo::Screen drawer_;
  FrameCPU start_;
  int64_t layout_ = 0, draw_ = 0;
};

void BM_RunFrame200x30(benchmark::State& state) {
  FrameCPU sum, f;
  Requests().Run({}, &f);  // the scene is made in the first frame
  int64_t frames = 0;
  for (auto _ : state) {
    if (!Requests().Run({}, &f)) {
      state.SkipWithError("the run loop ended");
      return;
    }
    state.SetIterationTime(static_cast<double>(f.game) / 1e9);
    sum.game += f.game, sum.layout += f.layout, sum.draw += f.draw, sum.main += f.main, sum.process += f.process;
    ++frames;
  }
  auto per_frame = [&](int64_t ns) { return static_cast<double>(ns) / 1e6 / static_cast<double>(frames); };
  state.counters["game_ms"] = per_frame(sum.game);
  state.counters["layout_ms"] = per_frame(sum.layout);
  state.counters["draw_ms"] = per_frame(sum.draw);
  state.counters["main_ms"] = per_frame(sum.main);
  state.counters["process_ms"] = per_frame(sum.process);
}
BENCHMARK(BM_RunFrame200x30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (pthread_getcpuclockid(pthread_self(), &mainThreadClock) != 0) return 1;
  std::thread cases([] {
    benchmark::RunSpecifiedBenchmarks();
    Requests().Quit();
  });
  veskel::SetWindowResizingMode(veskel::WindowResizingModeDisabled);
  veskel::SetWindowSize(1280, 720);
  veskel::SetFPSMode(veskel::FPSModeVsyncOffMaximum);
  BusyGame game;
  base::Result<> r = veskel::RunGame(game);
  Requests().Ended();
  cases.join();
  benchmark::Shutdown();
  if (!r) std::fprintf(stderr, "RunGame: %s\n", r.error().Message().c_str());
  return r ? 0 : 1;
}
