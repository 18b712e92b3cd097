// Sprites drawn through the public Image, next to SDL2's renderer drawing
// the same scene in the same run (sdl_peer.cpp): 1,000, 10,000 and 50,000
// moving 32 x 32 sprites and 50,000 of 8 x 8 (where submission, not fill,
// is the cost). Each frame draws every sprite onto the game's 1280 x 720
// image, copies that onto the window's screen as the frame code does,
// flushes and presents with vsync off. Reported per case: frames per second
// and the CPU time per frame of the submitting thread and of the whole process (and, of the engine
// side, the driver draw calls per frame and the CPU time split into the
// draws, the frame's end and the present), and at the end one table of both
// sides and their ratios (medians when repeated). The OpenGL driver keeps
// freed heap memory in the process (see opengl/heap.h); the setting is
// process-wide, so it is made before any case and both sides draw with it.
//
// Needs a display (a private Xvfb on llvmpipe for comparable figures):
//   DISPLAY=:77 veskel_image_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "veskel/bench/sprites.h"
#include "veskel/image.h"
#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/graphicsdriver/opengl/graphics.h"
#include "veskel/internal/graphicsdriver/opengl/heap.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/platform/window.h"
#include "veskel/internal/restorable/testing/gltesting.h"

namespace veskel::bench {

int64_t ThreadCPUNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t ProcessCPUNanos() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

namespace {

// One window, driver and screen for the whole run: the engine's image
// layers are initialised once per process, and a second window made after
// the first was destroyed is what failed now and then.
struct Engine {
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<graphicsdriver::opengl::Graphics> gl;
  // Counts the driver's draw calls in front of the OpenGL driver.
  std::unique_ptr<restorable::CountingGraphics> graphics;
  std::shared_ptr<mipmap::Mipmap> screen;
  std::shared_ptr<Image> offscreen;
};

Engine& TheEngine() {
  static Engine engine = [] {
    Engine e;
    auto window = platform::Window::New(
        {.Width = kWindowWidth, .Height = kWindowHeight, .Title = "veskel", .Resizable = false});
    if (!window) return e;
    e.window = std::move(*window);
    e.window->SetSwapInterval(0);
    e.gl = std::make_unique<graphicsdriver::opengl::Graphics>();
    e.gl->SetProcResolver(platform::Window::ProcAddress);
    e.graphics = std::make_unique<restorable::CountingGraphics>(*e.gl);
    mipmap::SetGraphicsDriver(e.graphics.get());
    e.screen = mipmap::NewScreenFramebufferMipmap(kWindowWidth, kWindowHeight);
    e.offscreen = NewImage(kWindowWidth, kWindowHeight);
    return e;
  }();
  return engine;
}

bool EndFrame(Engine& e) {
  return graphicsdriver::LockAndResetVertices([&] { return buffered::EndFrame(*e.graphics); }).has_value();
}

void BM_Veskel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int side = static_cast<int>(state.range(1));
  Engine& e = TheEngine();
  if (!e.graphics) {
    state.SkipWithError("no OpenGL window (is DISPLAY set?)");
    return;
  }
  e.window->MakeContextCurrent();
  // Between frames the atlas holds its frame lock: images are made inside
  // one.
  if (!buffered::BeginFrame(*e.graphics)) {
    state.SkipWithError("BeginFrame failed");
    return;
  }
  std::vector<std::shared_ptr<Image>> pictures;
  for (int p = 0; p < kPictures; ++p) {
    RGBAImage img(PicturePixels(p, side), 4 * side, {0, 0, side, side});
    pictures.push_back(NewImageFromImage(img));
  }
  if (!EndFrame(e)) {
    state.SkipWithError("EndFrame failed");
    return;
  }
  std::vector<Sprite> sprites = Sprites(n, side);
  const float w = kWindowWidth, h = kWindowHeight;

  // CPU time of the frame's parts: the draws, the frame's end (the flush
  // to the driver) and the present.
  int64_t drawCPU = 0, endCPU = 0, presentCPU = 0;
  auto frame = [&] {
    if (!buffered::BeginFrame(*e.graphics)) return false;
    const int64_t t0 = ThreadCPUNanos();
    Move(sprites, side);
    e.offscreen->Clear();
    DrawImageOptions op;
    for (const Sprite& s : sprites) {
      op.GeoM.Reset();
      op.GeoM.Translate(s.x, s.y);
      e.offscreen->DrawImage(*pictures[static_cast<size_t>(s.picture)], &op);
    }
    std::span<float> v = graphicsdriver::QuadVertices(0, 0, w, h, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1);
    e.screen->DrawTriangles({.Sources = {e.offscreen->mipmap()}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                            {.Mode = graphicsdriver::CompositeModeCopy, .DstRegion = {0, 0, w, h}}, true);
    const int64_t t1 = ThreadCPUNanos();
    if (!EndFrame(e)) return false;
    const int64_t t2 = ThreadCPUNanos();
    e.window->SwapBuffers();
    const int64_t t3 = ThreadCPUNanos();
    drawCPU += t1 - t0;
    endCPU += t2 - t1;
    presentCPU += t3 - t2;
    return true;
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  int64_t cpu = 0, processCPU = 0;
  drawCPU = endCPU = presentCPU = 0;
  e.graphics->ClearCounts();
  for (auto _ : state) {
    const int64_t t0 = ThreadCPUNanos();
    const int64_t p0 = ProcessCPUNanos();
    if (!frame()) {
      state.SkipWithError("frame failed");
      break;
    }
    cpu += ThreadCPUNanos() - t0;
    processCPU += ProcessCPUNanos() - p0;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cpu_ms"] = static_cast<double>(cpu) / 1e6 / static_cast<double>(state.iterations());
  state.counters["proc_ms"] = static_cast<double>(processCPU) / 1e6 / static_cast<double>(state.iterations());
  const auto perFrame = [&](int64_t ns) {
    return static_cast<double>(ns) / 1e6 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  };
  state.counters["draw_ms"] = perFrame(drawCPU);
  state.counters["end_ms"] = perFrame(endCPU);
  state.counters["present_ms"] = perFrame(presentCPU);
  state.counters["draws"] =
      static_cast<double>(e.graphics->counts().draws) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  for (const auto& p : pictures) p->Dispose();
  if (buffered::BeginFrame(*e.graphics)) (void)EndFrame(e);
}

BENCHMARK(BM_Veskel)
    ->Args({1000, 32})
    ->Args({10000, 32})
    ->Args({50000, 32})
    ->Args({50000, 8})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kTimedFrames);

// Prints the runs as usual and keeps each case's figures: the median when
// the runs are repeated.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      auto fps = run.counters.find("fps");
      auto cpu = run.counters.find("cpu_ms");
      auto proc = run.counters.find("proc_ms");
      if (fps == run.counters.end() || cpu == run.counters.end() || proc == run.counters.end()) continue;
      // "BM_Veskel/10000/32..." -> side "BM_Veskel", case "10000/32".
      const std::string name = run.run_name.function_name;
      const std::string args = run.run_name.args;
      Entry& e = entries[args][name];
      if (e.median && !median) continue;
      e = {fps->second, cpu->second, proc->second, median};
    }
  }

  struct Entry {
    double fps = 0;
    double cpuMs = 0;
    double processMs = 0;
    bool median = false;
  };
  // Case (sprites/side) -> side of the comparison -> figures.
  std::map<std::string, std::map<std::string, Entry>> entries;
};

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
      "\nsprites/side   veskel fps   SDL2 fps   ratio   veskel CPU ms   SDL2 CPU ms   ratio   veskel process ms   "
      "SDL2 process ms   ratio   (load %s)\n",
      load);
  for (const auto& [args, sides] : r.entries) {
    auto v = sides.find("BM_Veskel");
    auto s = sides.find("BM_SDL2");
    if (v == sides.end() || s == sides.end()) continue;
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf("%-13s  %10.1f  %9.1f  %6.2f  %14.2f  %12.2f  %6.2f  %18.2f  %16.2f  %6.2f\n", args.c_str(),
                v->second.fps, s->second.fps, ratio(v->second.fps, s->second.fps), v->second.cpuMs, s->second.cpuMs,
                ratio(v->second.cpuMs, s->second.cpuMs), v->second.processMs, s->second.processMs,
                ratio(v->second.processMs, s->second.processMs));
  }
}

}  // namespace
}  // namespace veskel::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  veskel::graphicsdriver::opengl::KeepFreedHeapMemory();
  veskel::bench::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  veskel::bench::PrintSummary(reporter);
  return 0;
}
