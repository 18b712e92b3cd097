// The busy scene of the Tessivo benchmarks played through the animation
// manager as the running game plays it, next to the engine's own floor for
// the same frame, in one run of the engine's run loop.
//
// The scene: 200 looping animations of one document of 30 timelines (10 keys
// on each of five attributes, an image cell source), started at different
// times, 6,000 sprites a frame onto the game's 1280 x 720 screen. Cases:
//
//   BM_Manager   Update of the manager, then its "top" pass (layout of every
//                animation, the sort, the sprites' draw calls)
//   BM_Floor     the same 6,000 sprites of one frame, their cells and draw
//                options made beforehand, drawn by plain DrawImage calls
//   BM_Library   the library alone: the scene's animations updated, laid
//                out, sorted and drawn without the manager (tessivo_run_bench)
//
// Reported per frame, in CPU milliseconds of the game thread: the measured
// part (ms), and for the manager its update (update_ms); at the end the
// medians of the rounds and the ratios to the floor. The cases run round
// after round, one after another, so that a change of the shared machine's
// load touches them alike.
//
// Needs a display:  DISPLAY=:77 animation_run_bench --rounds=3 [--frames=300]
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/animation/animations.h"
#include "internal/animation/asset_manager.h"
#include "internal/animation/testing/scripted_game.h"
#include "internal/assets/testing/png_writer.h"
#include "tessivo/animation.h"
#include "tessivo/bench/busy_scene.h"
#include "tessivo/screen.h"
#include "veskel/bench/frame_requests.h"
#include "veskel/image.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace {

int64_t ThreadNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

enum class Case { kManager, kFloor, kLibrary };

struct FrameCPU {
  int64_t measured = 0, update = 0;
};
using FrameRequests = veskel::bench::FrameRequests<FrameCPU, Case>;

FrameRequests& Requests() {
  static FrameRequests requests;
  return requests;
}

constexpr int64_t OffsetX = 100, OffsetY = 50;

// The scene's animations in a manager, and the sprites of one of its frames
// as plain draws.
class Scene {
 public:
  Scene() {
    assets::Archive images;
    images["images/animations/cell_16_16_loop.png"] = assets::EncodeTestPNG(64, 16, [](int64_t x, int64_t y) {
      return veskel::RGBA{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 16), 128, 255};
    });
    files_.Set({{"busy", tessivo::BusyDocument()}}, std::move(images));
    animations_.Update(game_);
    animation::AnimationPosition origin;
    origin.Type = "map";
    animation::AnimationPosition none;
    none.Type = "none";
    for (int64_t i = 0; i < 200; ++i) {
      const int64_t id = animations_.PlayAnimation(game_, 1, i + 1, "busy", origin, none, "top", "loop", 1);
      animations_.Find(id)->Tessivo->SetTime(static_cast<double>(i) * 0.3);
    }
  }

  void ManagerFrame(veskel::Image& screen, FrameCPU* cpu) {
    const int64_t t0 = ThreadNanos();
    animations_.Update(game_);
    const int64_t t1 = ThreadNanos();
    animations_.DrawAnimations(screen, "top", OffsetX, OffsetY);
    cpu->update = t1 - t0;
    cpu->measured = ThreadNanos() - t0;
  }

  // The cells and options of the sprites of the manager's next frame.
  void TakeFloor() {
    std::vector<tessivo::Sprite> sprites;
    animations_.Update(game_);
    for (int64_t id = 1; id <= 200; ++id) animations_.Find(id)->Tessivo->CreateSprites(true, 0, 2147483647, &sprites);
    tessivo::SortSpritesByPriority(&sprites);
    animation::AssetManager::KeptImageLookups kept(assets_);
    veskel::Image* cell = assets_.GetImage("cell");
    floor_.clear();
    for (const tessivo::Sprite& s : sprites) {
      const tessivo::Rect& r = s.srcRect;
      floor_.push_back({cell->SubImage(veskel::Rectangle{r.x, r.y, r.x + r.w, r.y + r.h}),
                        tessivo::SpriteDrawOptions(s, OffsetX, OffsetY)});
    }
  }

  void FloorFrame(veskel::Image& screen, FrameCPU* cpu) {
    const int64_t t0 = ThreadNanos();
    for (const Draw& d : floor_) screen.DrawImage(*d.cell, &d.options);
    cpu->measured = ThreadNanos() - t0;
  }
  size_t floorSprites() const { return floor_.size(); }

 private:
  struct Draw {
    std::shared_ptr<veskel::Image> cell;
    veskel::DrawImageOptions options;
  };
  animation::TestStore files_;
  animation::AssetManager assets_{files_.store()};
  animation::ScriptedGame game_;
  animation::Animations animations_{assets_, game_};
  std::vector<Draw> floor_;
};

// The library's own scene, drawn as tessivo_run_bench draws it.
class LibraryScene {
 public:
  LibraryScene() {
    veskel::RGBAImage pixels(veskel::Rectangle{0, 0, 64, 16});
    for (size_t i = 0; i < pixels.Pix.size(); ++i) pixels.Pix[i] = static_cast<uint8_t>(i * 7);
    images_.cell = veskel::NewImageFromImage(pixels);
  }
  void Frame(veskel::Image& screen, FrameCPU* cpu) {
    const int64_t t0 = ThreadNanos();
    drawer_.DrawTessivoSprites(screen, images_, scene_.Frame(), OffsetX, OffsetY);
    cpu->measured = ThreadNanos() - t0;
  }

 private:
  class Images : public tessivo::VeskelAssetInterface {
   public:
    std::shared_ptr<veskel::Image> cell;
    veskel::Image* GetImage(std::string_view) override { return cell.get(); }
  };
  tessivo::BusyScene scene_;
  Images images_;
  tessivo::Screen drawer_;
};

class BenchGame final : public veskel::Game {
 public:
  void Draw(veskel::Image& screen) override {
    if (done_) return;
    Case c;
    if (!Requests().Next(last_, &c)) {
      scene_.reset();
      library_.reset();
      done_ = true;  // the next update ends the run
      return;
    }
    last_ = {};
    if (scene_ == nullptr) {
      scene_ = std::make_unique<Scene>();
      library_ = std::make_unique<LibraryScene>();
    }
    switch (c) {
      case Case::kManager:
        scene_->ManagerFrame(screen, &last_);
        break;
      case Case::kFloor:
        if (scene_->floorSprites() == 0) scene_->TakeFloor();
        scene_->FloorFrame(screen, &last_);
        break;
      case Case::kLibrary:
        library_->Frame(screen, &last_);
        break;
    }
  }
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {1280, 720}; }
  base::Result<> Update() override {
    if (done_) return base::Fail(veskel::RegularTermination());
    return {};
  }

 private:
  bool done_ = false;  // Draw and Update run on the game thread
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<LibraryScene> library_;
  FrameCPU last_;
};

// Each run's per-frame figures by case, for the summary.
std::map<std::string, std::vector<double>> figures;

void RunCase(benchmark::State& state, Case c, const char* name, int warmUp) {
  FrameCPU f;
  for (int i = 0; i < warmUp; ++i) Requests().Run(c, &f);
  FrameCPU sum;
  for (auto _ : state) {
    if (!Requests().Run(c, &f)) {
      state.SkipWithError("the run loop ended");
      return;
    }
    state.SetIterationTime(static_cast<double>(f.measured) / 1e9);
    sum.measured += f.measured;
    sum.update += f.update;
  }
  const double frames = static_cast<double>(state.iterations());
  const double ms = static_cast<double>(sum.measured) / 1e6 / frames;
  state.counters["ms"] = ms;
  if (c == Case::kManager) state.counters["update_ms"] = static_cast<double>(sum.update) / 1e6 / frames;
  figures[name].push_back(ms);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3, frames = 300;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
    if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::max(1, std::atoi(argv[i] + 9));
  }
  const int warmUp = std::min(30, frames);
  benchmark::Initialize(&argc, argv);
  clockid_t unused;
  if (pthread_getcpuclockid(pthread_self(), &unused) != 0) return 1;
  for (int r = 0; r < rounds; ++r) {
    for (auto [name, c] : {std::pair{"BM_Floor", Case::kFloor}, std::pair{"BM_Manager", Case::kManager},
                           std::pair{"BM_Library", Case::kLibrary}}) {
      benchmark::RegisterBenchmark(name,
                                   [c = c, name = name, warmUp](benchmark::State& s) { RunCase(s, c, name, warmUp); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(frames);
    }
  }
  std::thread cases([] {
    benchmark::RunSpecifiedBenchmarks();
    Requests().Quit();
  });
  veskel::SetWindowResizingMode(veskel::WindowResizingModeDisabled);
  veskel::SetWindowSize(1280, 720);
  veskel::SetFPSMode(veskel::FPSModeVsyncOffMaximum);
  BenchGame game;
  base::Result<> r = veskel::RunGame(game);
  Requests().Ended();
  cases.join();
  benchmark::Shutdown();
  const double floor = Median(figures["BM_Floor"]);
  std::printf("medians of %d rounds, game thread ms a frame: floor %.3f, manager %.3f (%.2fx), library %.3f (%.2fx)\n",
              rounds, floor, Median(figures["BM_Manager"]), Median(figures["BM_Manager"]) / floor,
              Median(figures["BM_Library"]), Median(figures["BM_Library"]) / floor);
  if (!r) std::fprintf(stderr, "RunGame: %s\n", r.error().Message().c_str());
  return r ? 0 : 1;
}
