// The cost of the settings overlay under the scene manager, in CPU time on
// the game thread (the GPU work of the frame's end is outside the timing):
// the tick that opens it for the first time (the overlay is made then)
// with the frame after it, and a tick with its frame while it is open.
#include <benchmark/benchmark.h>

#include <memory>

#include "internal/input/scripted_devices.h"
#include "internal/scene/scripted.h"
#include "internal/scenewidgets/scenewidgets.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace {

struct Program {
  Program() {
    in.SetLandscapeMode(true);
    manager->Init(requester, project, std::nullopt, std::nullopt, std::nullopt);
    manager->SetLanguage(languagetag::Language::MustParse("en"));
    manager->InitScene(std::make_unique<scene::ColourScene>("scene", veskel::RGBA64{0, 0, 65535, 65535}, nullptr));
    for (int i = 0; i < scene::FadingCount; i++) Tick();
  }
  void Tick() {
    devices.Tick();
    manager->UpdateInput();
    (void)manager->Update();
  }
  void Frame() {
    Tick();
    screen->Clear();
    manager->Draw(*screen);
  }

  input::ScriptedDevices devices;
  input::State in{&devices};
  ui2::RecordedSounds sounds;
  ui2::StandInImages images;
  ui2::StandInWindow window;
  scenewidgets::LandscapeWidgets widgets{ui2::Env{in, sounds, images}, window, nullptr};
  scene::ScriptedHost host;
  scene::RecordingRequester requester;
  scene::QueuedPoster poster;
  data::Project project = scene::TestProject(3, {{"en", "Lantern Path"}, {"ja", "ランタンの道"}, {"fr", "Le Chemin"}});
  std::shared_ptr<veskel::Image> screen = veskel::NewImage(960, 540);
  std::unique_ptr<scene::Manager> manager = std::make_unique<scene::Manager>(
      960, 540, scene::FadingCount, poster, "1.3.0", scene::ManagerServices{&host, &in, &widgets, {}, &widgets});
};

void BM_FirstSettingsOpening(benchmark::State& state) {
  auto frame = std::make_unique<veskel::glframe::Frame>();
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<Program>();
    state.ResumeTiming();
    program->manager->ShowSettings();
    program->Frame();
    state.PauseTiming();
    program.reset();
    frame.reset();
    frame = std::make_unique<veskel::glframe::Frame>();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstSettingsOpening)->Unit(benchmark::kMicrosecond);

void BM_TickWithSettingsOpen(benchmark::State& state) {
  auto frame = std::make_unique<veskel::glframe::Frame>();
  Program program;
  program.manager->ShowSettings();
  for (int i = 0; i < 6; i++) program.Frame();
  for (auto _ : state) {
    program.Frame();
    state.PauseTiming();
    frame.reset();
    frame = std::make_unique<veskel::glframe::Frame>();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TickWithSettingsOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ::testing::Environment* gl = veskel::glframe::NewEnvironment();
  gl->SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
