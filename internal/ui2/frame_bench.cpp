// The cost of a title-menu frame with the settings overlay open: the
// overlay's input and update and the drawing of the menu and the overlay,
// as the scene manager runs them on the game thread, in CPU time per frame
// (the GPU work of the frame's end is outside the timing), and the driver's
// draw calls per frame. The menu alone stands beside it.
#include <benchmark/benchmark.h>

#include <memory>

#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/settings.h"
#include "internal/ui2/testing/stand_ins.h"
#include "internal/ui2/title_view.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace {

void Run(benchmark::State& state, bool withSettings) {
  input::ScriptedDevices devices;
  input::State in(&devices);
  in.SetLandscapeMode(true);
  ui2::RecordedSounds sounds;
  ui2::StandInImages images;
  ui2::StandInWindow window;
  ui2::Env env{in, sounds, images};
  ui2::IgnoredTitleCalls titleCalls;
  ui2::IgnoredSettingsCalls settingsCalls;

  auto frame = std::make_unique<veskel::glframe::Frame>();
  auto screen = veskel::NewImage(960, 540);
  ui2::ImageCanvas canvas(*screen);
  auto title = ui2::NewTitleView(env, titleCalls, true);
  ui2::SettingsStart start{.Languages = {languagetag::Language::MustParse("en"),
                                         languagetag::Language::MustParse("ja"),
                                         languagetag::Language::MustParse("ar")},
                           .Version = "1.0.0"};
  auto settings = ui2::NewSettings(env, window, start, settingsCalls);
  if (withSettings) settings->Show();
  auto oneFrame = [&] {
    devices.Tick();
    in.Update(1, 1);
    screen->Clear();
    if (withSettings) {
      // The scene manager holds the scene back while the overlay is open.
      settings->HandleInput(0, 0, 960);
      settings->Update();
    } else {
      title->HandleInput(0, 0, 960);
      title->Update();
    }
    title->Draw(canvas);
    if (withSettings) settings->Draw(canvas);
  };
  // The fade-in and the first frames' image making.
  for (int i = 0; i < 6; i++) oneFrame();
  frame.reset();

  int64_t drawCalls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frame = std::make_unique<veskel::glframe::Frame>();
    state.ResumeTiming();
    oneFrame();
    state.PauseTiming();
    const int64_t before = veskel::glframe::DriverDrawCalls();
    frame.reset();
    drawCalls += veskel::glframe::DriverDrawCalls() - before;
    state.ResumeTiming();
  }
  state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
}

void BM_TitleMenuWithSettingsFrame(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_TitleMenuWithSettingsFrame)->Unit(benchmark::kMicrosecond);

void BM_TitleMenuFrame(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_TitleMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ::testing::Environment* gl = veskel::glframe::NewEnvironment();
  gl->SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
