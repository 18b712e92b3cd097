// The map's frame of a busy room (testing/busy_room.h: 40 x 30 tiles of
// four layers with auto-tiles and over-tiles, 30 characters, 5 pictures and
// the tap marker) drawn per frame through DrawMap as the engine really runs
// it, next to SDL2's renderer drawing the same tiles and sprites in the
// same run (map_draw_sdl_peer.cpp). The whole room shows: a map image of
// 640 x 480, scaled by 3 onto the game's 1920 x 1440 screen, which the
// frame code fits into the 1280 x 720 window.
//
// The engine's side goes through RunGame as veskel/bench/image_bench.cpp
// does: the game thread draws (the submitting thread), the main thread runs
// every driver call; vertical sync is off; the benchmark runs on a third
// thread and asks the game for one frame per iteration. Reported per side:
// frames per second and the CPU time per frame of the submitting thread
// (SDL2 has only one), of the engine's main thread and of the whole
// process, and at the end one table of both sides with their ratios
// (medians of the rounds) and the load average.
//
// Each side runs twice: the room still (a frame that repeats the last one,
// which the engine's image layer does not draw again while SDL2 draws it
// anew) and the room moving by one map pixel to the right and back every
// frame (everything drawn anew on both sides).
//
// Before the timed run a child process draws the same frames through
// veskel/glframe (a hidden window, the driver called on the same thread)
// and prints the driver draw calls that the command queue makes of one
// frame, and that thread's CPU time per frame.
//
// Needs a display (a private Xvfb on llvmpipe for comparable figures):
//   DISPLAY=:77 gamestate_map_draw_bench --rounds=3
#include "internal/gamestate/map_draw_bench.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/gamestate/map_draw.h"
#include "internal/gamestate/testing/busy_room.h"
#include "veskel/bench/frame_requests.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace gamestate::bench {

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

// The room and the images DrawMap draws it through, made in a frame.
struct Room {
  testutil::BusyRoom room;
  std::shared_ptr<veskel::Image> map = veskel::NewImage(MapWidth, MapHeight);
  std::shared_ptr<veskel::Image> tint = veskel::NewImage(MapWidth, MapHeight);

  // `shift`: the room's offset in map pixels.
  void Draw(veskel::Image& screen, int64_t shift = 0) {
    room.Scene().RoomOffset = {0, shift * MapPixelScale, 0};
    DrawMap(room.Scene(), *map, *tint, screen);
  }
};

// The CPU time of one frame, in nanoseconds.
struct FrameCPU {
  int64_t game = 0;     // the game thread: Draw, the screen's copy, the frame's end
  int64_t main = 0;     // the main thread: event processing, the driver's flush and the swap
  int64_t process = 0;  // every thread
};

// What the benchmark asks of a frame: the room's offset in map pixels.
struct Request {
  int64_t shift = 0;
};

using FrameRequests = veskel::bench::FrameRequests<FrameCPU, Request>;

FrameRequests& Requests() {
  static FrameRequests requests;
  return requests;
}

clockid_t mainThreadClock;

// The game of the benchmark: each Draw serves one requested frame.
class MapGame final : public veskel::Game {
 public:
  void Draw(veskel::Image& screen) override {
    const int64_t game = ThreadCPUNanos(), main = Nanos(mainThreadClock), process = ProcessCPUNanos();
    const FrameCPU previous{game - start_.game, main - start_.main, process - start_.process};
    if (done_) return;
    Request request;
    if (!Requests().Next(previous, &request)) {
      room_.reset();
      done_ = true;  // the next update ends the run
      return;
    }
    start_ = {ThreadCPUNanos(), Nanos(mainThreadClock), ProcessCPUNanos()};
    if (!room_) room_ = std::make_unique<Room>();
    room_->Draw(screen, request.shift);
  }

  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {ScreenWidth, ScreenHeight}; }
  base::Result<> Update() override {
    if (done_) return base::Fail(veskel::RegularTermination());
    return {};
  }

 private:
  bool done_ = false;
  FrameCPU start_;
  std::unique_ptr<Room> room_;
};

void BM_MapVeskel(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  int64_t frame = 0;
  const auto next = [&] { return Request{moving ? frame++ % 2 : 0}; };
  FrameCPU f;
  for (int i = 0; i < WarmUpFrames; ++i) {
    if (!Requests().Run(next(), &f)) {
      state.SkipWithError("the run loop has ended (no OpenGL window?)");
      return;
    }
  }
  FrameCPU sum;
  for (auto _ : state) {
    if (!Requests().Run(next(), &f)) {
      state.SkipWithError("the run loop has ended");
      return;
    }
    sum.game += f.game;
    sum.main += f.main;
    sum.process += f.process;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["cpu_ms"] = static_cast<double>(sum.game) / 1e6 / frames;
  state.counters["main_ms"] = static_cast<double>(sum.main) / 1e6 / frames;
  state.counters["proc_ms"] = static_cast<double>(sum.process) / 1e6 / frames;
}

// Both sides back to back in every round, so that a change of the shared
// machine's load touches both alike.
void RegisterCases(int rounds) {
  for (int r = 0; r < rounds; ++r) {
    for (auto [name, fn] : {std::pair{"BM_MapVeskel", &BM_MapVeskel}, std::pair{"BM_MapSDL2", &BM_MapSDL2}}) {
      for (const int moving : {0, 1}) {
        benchmark::RegisterBenchmark(name, fn)
            ->Arg(moving)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(TimedFrames);
      }
    }
  }
}

// Prints the runs as usual and keeps each side's figures, one per run.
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
      // "BM_MapVeskel/1..." -> case "1" (moving), side "BM_MapVeskel".
      Figures& f = cases[run.run_name.args][run.run_name.function_name];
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
  // Case (moving: "0" or "1") -> side -> figures of each run.
  std::map<std::string, std::map<std::string, Figures>> cases;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string LoadAverage() {
  char out[64] = "unknown";
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    double a = 0, b = 0, c = 0;
    if (std::fscanf(f, "%lf %lf %lf", &a, &b, &c) == 3) std::snprintf(out, sizeof out, "%.2f %.2f %.2f", a, b, c);
    std::fclose(f);
  }
  return out;
}

void PrintSummary(const SummaryReporter& r) {
  std::printf(
      "\nThe busy room's frame, medians of the rounds; CPU ms per frame; veskel's submitting thread is the game "
      "thread, its driver thread the main thread, SDL2's one thread does both (load %s)\n"
      "room     rounds   veskel fps   SDL2 fps   ratio   veskel game   veskel main   game+main   SDL2 thread   ratio   "
      "veskel process   SDL2 process   ratio\n",
      LoadAverage().c_str());
  for (const auto& [moving, sides] : r.cases) {
    auto v = sides.find("BM_MapVeskel");
    auto s = sides.find("BM_MapSDL2");
    if (v == sides.end() || s == sides.end()) continue;
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    const SummaryReporter::Figures& vf = v->second;
    const SummaryReporter::Figures& sf = s->second;
    const double vfps = Median(vf.fps), sfps = Median(sf.fps), vcpu = Median(vf.cpuMs), scpu = Median(sf.cpuMs);
    const double vproc = Median(vf.processMs), sproc = Median(sf.processMs);
    const double vmain = Median(vf.mainMs), vboth = Median(vf.bothMs);
    std::printf("%-7s  %6zu  %11.1f  %9.1f  %6.2f  %12.2f  %12.2f  %10.2f  %12.2f  %6.2f  %15.2f  %13.2f  %6.2f\n",
                moving == "1" ? "moving" : "still", std::min(vf.fps.size(), sf.fps.size()), vfps, sfps,
                ratio(vfps, sfps), vcpu, vmain, vboth, scpu, ratio(vboth, scpu), vproc, sproc, ratio(vproc, sproc));
  }
}

// The draw calls of a frame, through glframe on this thread alone.
int CountDrawCalls() {
  std::unique_ptr<::testing::Environment> environment(veskel::glframe::NewEnvironment());
  environment->SetUp();
  if (!veskel::glframe::BeginFrame()) return 1;
  auto room = std::make_unique<Room>();
  auto screen = veskel::NewImage(ScreenWidth, ScreenHeight);
  if (!veskel::glframe::EndFrame()) return 1;
  int64_t calls = 0, cpu = 0;
  constexpr int frames = WarmUpFrames + TimedFrames;
  for (int frame = 0; frame < frames; ++frame) {
    const int64_t before = veskel::glframe::DriverDrawCalls(), start = ThreadCPUNanos();
    if (!veskel::glframe::BeginFrame()) return 1;
    room->Draw(*screen);
    if (!veskel::glframe::EndFrame()) return 1;
    if (frame < WarmUpFrames) continue;
    calls += veskel::glframe::DriverDrawCalls() - before;
    cpu += ThreadCPUNanos() - start;
  }
  std::printf("Driver draw calls per frame of the busy room (the command queue's, glframe): %.2f; the frame drawn "
              "and flushed on one thread: %.2f ms CPU\n",
              static_cast<double>(calls) / TimedFrames, static_cast<double>(cpu) / 1e6 / TimedFrames);
  std::fflush(stdout);
  room.reset();
  screen.reset();
  environment->TearDown();
  return 0;
}

}  // namespace
}  // namespace gamestate::bench

int main(int argc, char** argv) {
  using namespace gamestate::bench;
  benchmark::Initialize(&argc, argv);
  int rounds = 1;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::sscanf(argv[i], "--rounds=%d", &rounds) == 1 && rounds >= 1) continue;
    argv[kept++] = argv[i];
  }
  argc = kept;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The count runs in a process of its own: its window and driver are not
  // the run loop's.
  if (const pid_t child = fork(); child == 0) {
    _exit(CountDrawCalls());
  } else if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
  RegisterCases(rounds);
  if (pthread_getcpuclockid(pthread_self(), &mainThreadClock) != 0) return 1;

  SummaryReporter reporter;
  std::thread cases([&] {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Requests().Quit();
  });
  veskel::SetWindowResizingMode(veskel::WindowResizingModeDisabled);
  veskel::SetWindowSize(WindowWidth, WindowHeight);
  veskel::SetFPSMode(veskel::FPSModeVsyncOffMaximum);
  MapGame game;
  base::Result<> r = veskel::RunGame(game);
  Requests().Ended();
  cases.join();
  benchmark::Shutdown();
  if (!r) std::fprintf(stderr, "RunGame: %s\n", r.error().Message().c_str());
  PrintSummary(reporter);
  return r ? 0 : 1;
}
