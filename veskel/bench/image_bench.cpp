// Sprites drawn through the public Image as the engine really runs them,
// next to SDL2's renderer drawing the same scene in the same run
// (sdl_peer.cpp): 1,000, 10,000 and 50,000 moving 32 x 32 sprites and
// 50,000 of 8 x 8 (where submission, not fill, is the cost).
//
// The engine's side goes through RunGame: the process's main thread runs
// the window, event processing and every driver call (the command queue's
// flush and the buffer swap come to it through the call queue), and the
// game thread runs the frames, whose Draw moves and draws the sprites onto
// the game's 960 x 540 image before the frame code scales that onto the
// 1280 x 720 window's screen and ends the frame; SDL2 composes the same way
// through a target texture. Vertical sync is off
// (FPSModeVsyncOffMaximum). The benchmark cases run on a third thread and
// ask the game for one frame per iteration (FrameRequests below).
//
// Reported per case: frames per second and the CPU time per frame of the
// submitting thread (the game thread; SDL2 has one thread), of the main
// thread (the driver's; SDL2 has none of its own), of the two together
// (what SDL2's one thread does) and of the whole process (llvmpipe's
// rasteriser threads included), and at the end one table of both sides and
// their ratios (medians when repeated). The OpenGL driver
// keeps freed heap memory in the process (see opengl/heap.h); the setting
// is process-wide, so it is made before any case and both sides draw with
// it.
//
// Needs a display (a private Xvfb on llvmpipe for comparable figures):
//   DISPLAY=:77 veskel_image_bench --rounds=3
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "veskel/bench/engine_sprites.h"
#include "veskel/bench/frame_requests.h"
#include "veskel/bench/sprites.h"
#include "veskel/image.h"
#include "veskel/internal/graphicsdriver/opengl/heap.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace veskel::bench {

namespace {
int64_t Nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}
}  // namespace

int64_t ThreadCPUNanos() { return Nanos(CLOCK_THREAD_CPUTIME_ID); }
int64_t ProcessCPUNanos() { return Nanos(CLOCK_PROCESS_CPUTIME_ID); }

namespace {

// The CPU time of one frame, in nanoseconds.
struct FrameCPU {
  int64_t game = 0;     // the game thread: layout, updates, Draw, the screen copy, the frame's end
  int64_t draw = 0;     // of that, the game's Draw (moving and drawing the sprites)
  int64_t main = 0;     // the main thread: event processing, the driver's flush and the swap
  int64_t process = 0;  // every thread
};

// What the benchmark asks of a frame: the case to draw.
struct Case {
  int sprites = 0;
  int side = 0;
};

using FrameRequests = bench::FrameRequests<FrameCPU, Case>;

FrameRequests& Requests() {
  static FrameRequests requests;
  return requests;
}

clockid_t mainThreadClock;

// The game of the benchmark: each Draw serves one requested frame, making
// the case's pictures at its first frame.
class SpriteGame final : public Game {
 public:
  void Draw(Image& screen) override {
    const int64_t game = ThreadCPUNanos(), main = Nanos(mainThreadClock), process = ProcessCPUNanos();
    const FrameCPU previous{game - start_.game, lastDraw_, main - start_.main, process - start_.process};
    Case c;
    if (done_) return;
    if (!Requests().Next(previous, &c)) {
      pictures_.clear();
      done_ = true;  // the next update ends the run
      return;
    }
    start_ = {ThreadCPUNanos(), 0, Nanos(mainThreadClock), ProcessCPUNanos()};
    if (c.sprites != case_.sprites || c.side != case_.side) setUp(c);
    DrawSprites(screen, sprites_, case_.side, pictures_);
    lastDraw_ = ThreadCPUNanos() - start_.game;
  }

  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {kScreenWidth, kScreenHeight}; }
  base::Result<> Update() override {
    if (done_) return base::Fail(RegularTermination());
    return {};
  }

 private:
  bool done_ = false;  // Draw and Update run on the game thread
  void setUp(Case c) {
    for (const auto& p : pictures_) p->Dispose();
    pictures_ = NewPictures(c.side);
    sprites_ = Sprites(c.sprites, c.side);
    case_ = c;
  }

  FrameCPU start_;
  int64_t lastDraw_ = 0;
  Case case_;
  std::vector<std::shared_ptr<Image>> pictures_;
  std::vector<Sprite> sprites_;
};

void BM_Veskel(benchmark::State& state) {
  const Case c{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  FrameCPU f;
  for (int i = 0; i < kWarmUpFrames; ++i) {
    if (!Requests().Run(c, &f)) {
      state.SkipWithError("the run loop has ended (no OpenGL window?)");
      return;
    }
  }
  FrameCPU sum;
  for (auto _ : state) {
    if (!Requests().Run(c, &f)) {
      state.SkipWithError("the run loop has ended");
      return;
    }
    sum.game += f.game;
    sum.draw += f.draw;
    sum.main += f.main;
    sum.process += f.process;
  }
  const auto perFrame = [&](int64_t ns) {
    return static_cast<double>(ns) / 1e6 / static_cast<double>(state.iterations());
  };
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cpu_ms"] = perFrame(sum.game);
  state.counters["draw_ms"] = perFrame(sum.draw);
  state.counters["main_ms"] = perFrame(sum.main);
  state.counters["proc_ms"] = perFrame(sum.process);
}

// The cases in the order they run: each case on both sides back to back,
// so a change of the shared machine's load between cases touches both
// sides alike; --rounds=N runs the whole list N times.
void RegisterCases(int rounds) {
  const int cases[][2] = {{1000, 32}, {10000, 32}, {50000, 32}, {50000, 8}};
  for (int r = 0; r < rounds; ++r) {
    for (const auto& c : cases) {
      for (auto [name, fn] : {std::pair{"BM_Veskel", &BM_Veskel}, std::pair{"BM_SDL2", &BM_SDL2}}) {
        benchmark::RegisterBenchmark(name, fn)
            ->Args({c[0], c[1]})
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kTimedFrames);
      }
    }
  }
}

// Prints the runs as usual and keeps each case's figures, one per run
// (the runs of every round, or the repetitions of --benchmark_repetitions).
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate || run.error_occurred) continue;
      const auto counter = [&](const char* name) {
        auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : it->second.value;
      };
      // "BM_Veskel/10000/32..." -> side "BM_Veskel", case "10000/32".
      Figures& f = entries[run.run_name.args][run.run_name.function_name];
      f.fps.push_back(counter("fps"));
      f.cpuMs.push_back(counter("cpu_ms"));
      f.mainMs.push_back(counter("main_ms"));
      f.bothMs.push_back(counter("cpu_ms") + counter("main_ms"));
      f.processMs.push_back(counter("proc_ms"));
    }
  }

  struct Figures {
    std::vector<double> fps, cpuMs, mainMs, bothMs, processMs;
  };
  // Case (sprites/side) -> side of the comparison -> figures of each run.
  std::map<std::string, std::map<std::string, Figures>> entries;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void LoadAverage(char* out, size_t n) {
  std::snprintf(out, n, "unknown");
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    double a = 0, b = 0, c = 0;
    if (std::fscanf(f, "%lf %lf %lf", &a, &b, &c) == 3) std::snprintf(out, n, "%.2f %.2f %.2f", a, b, c);
    std::fclose(f);
  }
}

void PrintSummary(const SummaryReporter& r) {
  char load[64];
  LoadAverage(load, sizeof load);
  std::printf(
      "\nMedians of each case's runs; CPU ms per frame; veskel's submitting thread is the game thread, its driver "
      "thread the main thread, SDL2's one thread does both (load %s)\n"
      "sprites/side   runs   veskel fps   SDL2 fps   ratio   veskel game   veskel main   game+main   SDL2 thread   "
      "ratio   veskel process   SDL2 process   ratio\n",
      load);
  for (const auto& [args, sides] : r.entries) {
    auto v = sides.find("BM_Veskel");
    auto s = sides.find("BM_SDL2");
    if (v == sides.end() || s == sides.end()) continue;
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    const SummaryReporter::Figures& vf = v->second;
    const SummaryReporter::Figures& sf = s->second;
    const double vfps = Median(vf.fps), sfps = Median(sf.fps), vcpu = Median(vf.cpuMs), scpu = Median(sf.cpuMs);
    const double vmain = Median(vf.mainMs), vboth = Median(vf.bothMs);
    const double vproc = Median(vf.processMs), sproc = Median(sf.processMs);
    std::printf("%-13s  %4zu  %11.1f  %9.1f  %6.2f  %12.2f  %12.2f  %10.2f  %12.2f  %6.2f  %15.2f  %13.2f  %6.2f\n",
                args.c_str(), std::min(vf.fps.size(), sf.fps.size()), vfps, sfps, ratio(vfps, sfps), vcpu, vmain,
                vboth, scpu, ratio(vboth, scpu), vproc, sproc, ratio(vproc, sproc));
  }
}

}  // namespace
}  // namespace veskel::bench

int main(int argc, char** argv) {
  using namespace veskel;
  benchmark::Initialize(&argc, argv);
  int rounds = 1;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::sscanf(argv[i], "--rounds=%d", &rounds) == 1 && rounds >= 1) continue;
    argv[kept++] = argv[i];
  }
  argc = kept;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RegisterCases(rounds);
  graphicsdriver::opengl::KeepFreedHeapMemory();
  if (pthread_getcpuclockid(pthread_self(), &bench::mainThreadClock) != 0) return 1;

  bench::SummaryReporter reporter;
  std::thread cases([&] {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::Requests().Quit();
  });
  SetWindowResizingMode(WindowResizingModeDisabled);
  SetWindowSize(bench::kWindowWidth, bench::kWindowHeight);
  SetFPSMode(FPSModeVsyncOffMaximum);
  bench::SpriteGame game;
  base::Result<> r = RunGame(game);
  bench::Requests().Ended();
  cases.join();
  benchmark::Shutdown();
  if (!r) std::fprintf(stderr, "RunGame: %s\n", r.error().Message().c_str());
  bench::PrintSummary(reporter);
  return r ? 0 : 1;
}
