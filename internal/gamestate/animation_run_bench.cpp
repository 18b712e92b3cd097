// The busy scene of the Tessivo benchmarks played in the running game, next
// to the engine's own floor for the same frame, in one run of the engine's
// run loop.
//
// The game is the real root (gamestate::Game) of a project of one empty
// room of the window's size in map pixels; its animation manager plays the
// scene: 200 looping animations of one document of 30 timelines (10 keys on
// each of five attributes, an image cell source), started through the
// interpreter's service at different times, 6,000 sprites a frame. Cases:
//
//   BM_Game      the game's tick (Game::Update: its animations' update among
//                the rest of an empty room's tick), then its map frame
//                (Game::DrawMap: the room's layers and the animation passes,
//                whose "top" pass lays out every animation, sorts and draws
//                the sprites, then the map image onto the screen)
//   BM_Floor     the same 6,000 sprites of one frame, their cells and draw
//                options made beforehand, drawn by plain DrawImage calls
//                onto the same map image
//   BM_Library   the library alone: the scene's animations updated, laid
//                out, sorted and drawn without the manager (tessivo_run_bench)
//
// Reported per frame, in CPU milliseconds of the game thread: the measured
// part (ms), and for the game its tick (update_ms); at the end the medians
// of the rounds and the ratios to the floor. The cases run round after
// round, one after another, so that a change of the shared machine's load
// touches them alike.
//
// Needs a display:  DISPLAY=:77 gamestate_animation_run_bench --rounds=3 [--frames=300]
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
#include "base/fatal.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/map_layers.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/services.h"
#include "tessivo/animation.h"
#include "tessivo/bench/busy_scene.h"
#include "tessivo/screen.h"
#include "veskel/bench/frame_requests.h"
#include "veskel/image.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace gamestate {
namespace {

int64_t ThreadNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

enum class Case { kGame, kFloor, kLibrary };

struct FrameCPU {
  int64_t measured = 0, update = 0;
};
using FrameRequests = veskel::bench::FrameRequests<FrameCPU, Case>;

FrameRequests& Requests() {
  static FrameRequests requests;
  return requests;
}

constexpr int64_t WindowWidth = 1280, WindowHeight = 720;
// The room: the window's size in map pixels; the scene's origin in it.
constexpr int64_t RoomWidth = WindowWidth / MapPixelScale / MapTilePixels;
constexpr int64_t RoomHeight = WindowHeight / MapPixelScale / MapTilePixels;
constexpr int64_t MapWidth = RoomWidth * MapTilePixels, MapHeight = RoomHeight * MapTilePixels;
constexpr int64_t OriginX = 100, OriginY = 50;
constexpr int64_t SceneAnimations = 200;

// The real game playing the scene, and the sprites of one of its frames as
// plain draws.
class Scene {
 public:
  Scene() {
    assets::Archive archive;
    archive["images/animations/cell_16_16_loop.png"] = assets::EncodeTestPNG(64, 16, [](int64_t x, int64_t y) {
      return veskel::RGBA{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 16), 128, 255};
    });
    const std::string busy = tessivo::BusyDocument();
    archive["animations/busy.json"] = assets::Bytes(busy.begin(), busy.end());
    if (!fixture_.Store.Set(std::move(archive), {})) base::Fatal("animation_run_bench: the archive is not readable");
    project_ = testutil::ReadTestProject(testutil::Object(
        {{"system", testutil::SystemValue(1, 0, 0)},
         {"maps", testutil::List({testutil::MapValue(1, {testutil::RoomValue(1, RoomWidth, RoomHeight, {})})})}}));
    fixture_.Manager.Project = project_->Game.get();
    game_ = Game::NewGame(*project_->Game, fixture_.host);
    Tick();  // the first tick enters the room
    animation::AnimationPosition origin;
    origin.Type = "map";
    origin.X = OriginX;
    origin.Y = OriginY;
    animation::AnimationPosition none;
    none.Type = "none";
    for (int64_t i = 0; i < SceneAnimations; ++i) {
      const base::Result<int64_t> id =
          game_->Services().Pictures.PlayAnimation(0, i + 1, "busy", origin, none, "top", "loop", 1);
      const animation::Animation* played = id ? game_->Animations().Find(*id) : nullptr;
      if (played == nullptr) base::Fatal("animation_run_bench: the busy animation does not play");
      played->Tessivo->SetTime(static_cast<double>(i) * 0.3);
    }
  }

  void GameFrame(veskel::Image& screen, FrameCPU* cpu) {
    const int64_t t0 = ThreadNanos();
    Tick();
    const int64_t t1 = ThreadNanos();
    game_->DrawMap(*map_, *tint_, screen);
    cpu->update = t1 - t0;
    cpu->measured = ThreadNanos() - t0;
  }

  // The cells and options of the sprites of the game's next frame, as its
  // top pass draws them.
  void TakeFloor() {
    Tick();
    std::vector<tessivo::Sprite> sprites;
    for (int64_t id = 1; id <= SceneAnimations; ++id) {
      game_->Animations().Find(id)->Tessivo->CreateSprites(true, 0, 2147483647, &sprites);
    }
    tessivo::SortSpritesByPriority(&sprites);
    animation::AssetManager::KeptImageLookups kept(fixture_.AnimationAssets);
    veskel::Image* cell = fixture_.AnimationAssets.GetImage("cell");
    const int64_t ox = game_->Offsets().OffsetX / MapPixelScale, oy = game_->Offsets().OffsetY / MapPixelScale;
    floor_.clear();
    for (const tessivo::Sprite& s : sprites) {
      const tessivo::Rect& r = s.srcRect;
      floor_.push_back({cell->SubImage(veskel::Rectangle{r.x, r.y, r.x + r.w, r.y + r.h}),
                        tessivo::SpriteDrawOptions(s, static_cast<double>(ox), static_cast<double>(oy))});
    }
  }

  void FloorFrame(FrameCPU* cpu) {
    const int64_t t0 = ThreadNanos();
    for (const Draw& d : floor_) map_->DrawImage(*d.cell, &d.options);
    cpu->measured = ThreadNanos() - t0;
  }
  size_t floorSprites() const { return floor_.size(); }

 private:
  struct Draw {
    std::shared_ptr<veskel::Image> cell;
    veskel::DrawImageOptions options;
  };
  void Tick() {
    if (base::Result<> ticked = game_->Update(fixture_.Manager, false, false, 0); !ticked) {
      base::Fatalf("animation_run_bench: the tick failed: %s", ticked.error().Message());
    }
  }

  testutil::GameFixture fixture_;
  std::unique_ptr<data::Project> project_;
  std::unique_ptr<Game> game_;
  std::shared_ptr<veskel::Image> map_ = veskel::NewImage(MapWidth, MapHeight);
  std::shared_ptr<veskel::Image> tint_ = veskel::NewImage(MapWidth, MapHeight);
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
    drawer_.DrawTessivoSprites(screen, images_, scene_.Frame(), OriginX, OriginY);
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
      case Case::kGame:
        scene_->GameFrame(screen, &last_);
        break;
      case Case::kFloor:
        if (scene_->floorSprites() == 0) scene_->TakeFloor();
        scene_->FloorFrame(&last_);
        break;
      case Case::kLibrary:
        library_->Frame(screen, &last_);
        break;
    }
  }
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {WindowWidth, WindowHeight}; }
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
  if (c == Case::kGame) state.counters["update_ms"] = static_cast<double>(sum.update) / 1e6 / frames;
  figures[name].push_back(ms);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace
}  // namespace gamestate

int main(int argc, char** argv) {
  using gamestate::Case;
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
    for (auto [name, c] : {std::pair{"BM_Floor", Case::kFloor}, std::pair{"BM_Game", Case::kGame},
                           std::pair{"BM_Library", Case::kLibrary}}) {
      benchmark::RegisterBenchmark(
          name, [c = c, name = name, warmUp](benchmark::State& s) { gamestate::RunCase(s, c, name, warmUp); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(frames);
    }
  }
  std::thread cases([] {
    benchmark::RunSpecifiedBenchmarks();
    gamestate::Requests().Quit();
  });
  veskel::SetWindowResizingMode(veskel::WindowResizingModeDisabled);
  veskel::SetWindowSize(gamestate::WindowWidth, gamestate::WindowHeight);
  veskel::SetFPSMode(veskel::FPSModeVsyncOffMaximum);
  gamestate::BenchGame game;
  base::Result<> r = veskel::RunGame(game);
  gamestate::Requests().Ended();
  cases.join();
  benchmark::Shutdown();
  auto& figures = gamestate::figures;
  const double floor = gamestate::Median(figures["BM_Floor"]);
  std::printf("medians of %d rounds, game thread ms a frame: floor %.3f, game %.3f (%.2fx), library %.3f (%.2fx)\n",
              rounds, floor, gamestate::Median(figures["BM_Game"]), gamestate::Median(figures["BM_Game"]) / floor,
              gamestate::Median(figures["BM_Library"]), gamestate::Median(figures["BM_Library"]) / floor);
  if (!r) std::fprintf(stderr, "RunGame: %s\n", r.error().Message().c_str());
  return r ? 0 : 1;
}
