// The cost of 100 pictures that move, scale and fade, per frame: the
// collection's update and its layer's drawing on the game's thread, and the
// draw calls that reach the driver, against the same 100 draws made
// directly with precomputed options (the engine's floor).
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/data/project.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/picture/picture.h"
#include "internal/picture/testing/typed_texts.h"
#include "internal/picture/tinted_copies.h"
#include "internal/shader/shader.h"
#include "internal/world/world.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace {

constexpr int Pictures = 100;
// Both the length of each tween and the distance between starts, so new tweens begin just as the
// last ones end and no timed frame finds the pictures at rest.
constexpr int64_t TweenTicks = 30;

// The game's values and variables, all 0 (the nil text id, the empty text).
class NoValues final : public world::Values, public world::InterpreterVariables {
 public:
  base::Result<int64_t> VariableValue(int64_t) override { return 0; }
  base::Result<data::UUID> ItemValueString(int64_t) override { return data::UUID(); }
  base::Result<int64_t> ArgNumberVariableValue(int64_t, int64_t) override { return 0; }
  base::Result<std::string> ArgStringVariableValue(int64_t, int64_t) override { return std::string(); }
  base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t, int64_t) override { return data::UUID(); }
  base::Result<int64_t> LocalNumberVariableValue(int64_t, int64_t) override { return 0; }
};

// Draws nothing, so the timing holds the pictures' own work alone.
class NoAnimations final : public picture::PictureAnimationDrawer {
 public:
  void DrawPictureOriginAnimations(veskel::Image&, int64_t) override {}
};

// Four 32 x 32 images, small enough to share one atlas page.
assets::Archive Images() {
  assets::Archive archive;
  const veskel::RGBA colours[] = {{200, 60, 60, 255}, {60, 200, 60, 255}, {60, 60, 200, 255}, {200, 200, 60, 255}};
  // The names p0 to p3 match the id % 4 by which the benchmark picks an image.
  for (int i = 0; i < 4; ++i)
    archive["images/pictures/p" + std::to_string(i) + ".png"] = assets::SolidPNG(32, 32, colours[i]);
  return archive;
}

// Runs the frames: `draw` does one frame's work on the game's thread; the
// frame that sends it to the driver ends outside the timing.
template <class Draw>
void Frames(benchmark::State& state, Draw draw) {
  auto frame = std::make_unique<veskel::glframe::Frame>();
  // Taken after the caller's setup, so draw calls already made there are not counted.
  const int64_t before = veskel::glframe::DriverDrawCalls();
  int64_t frames = 0;
  for (auto _ : state) {
    draw(frames);
    state.PauseTiming();
    // The old frame must end before the next begins. Assigning the new one directly would
    // construct it while the old one is still open.
    frame.reset();
    frame = std::make_unique<veskel::glframe::Frame>();
    ++frames;
    state.ResumeTiming();
  }
  // Ends the frame opened after the last iteration, before the driver's count is read.
  frame.reset();
  state.counters["draw_calls_per_frame"] =
      static_cast<double>(veskel::glframe::DriverDrawCalls() - before) / static_cast<double>(frames);
}

void BM_PicturesMoveScaleFade(benchmark::State& state) {
  input::ScriptedDevices devices;
  input::State input(&devices);
  assets::Store store(&input);
  // SkipWithError does not leave the function: the setup goes on, and the loop in Frames then runs
  // no iteration.
  if (!store.Set(Images(), {})) state.SkipWithError("assets");
  shader::Shaders shaders(store);
  picture::testing::ScriptedTypedTexts texts;
  picture::TintedCopies tinted;
  // The collection works through these four pointers, so the services are declared before it and
  // outlive it.
  picture::Pictures pictures({&store, &shaders, &texts, &tinted});
  NoValues values;
  NoAnimations animations;
  data::Game game;
  auto screen = veskel::NewImage(320, 180);
  {
    // The pictures are added inside a frame of their own, which ends before Frames opens its
    // first.
    veskel::glframe::Frame frame;
    for (int id = 1; id <= Pictures; ++id) {
      picture::Placement placement;
      // Spreads the pictures over the 320 x 180 screen; id 100 lands at (300, 160). BM_BareDraws
      // uses the same positions.
      placement.X = id * 3 % 320;
      placement.Y = id * 7 % 180;
      picture::ImageOptions image;
      image.Name = "p" + std::to_string(id % 4);
      image.Priority = "top";
      (void)pictures.Add(id, placement, image);
    }
  }
  Frames(state, [&](int64_t frame) {
    if (frame % TweenTicks == 0) {
      // Alternates between 1 and -1 at each start: frame 0 gives 1, frame 30 gives -1, frame 60
      // gives 1. Move is relative, so the steps of (20, 10) and (-20, -10) cancel and the pictures
      // do not drift however long the run. The scales go between 1.5 x 1.25 and 0.5 x 0.75.
      const double phase = frame / TweenTicks % 2 == 0 ? 1 : -1;
      for (int id = 1; id <= Pictures; ++id) {
        (void)pictures.Move(id, static_cast<int64_t>(phase * 20), static_cast<int64_t>(phase * 10), TweenTicks,
                            "easeInEaseOut");
        (void)pictures.Scale(id, 1 + 0.5 * phase, 1 + 0.25 * phase, TweenTicks, "linear");
        (void)pictures.Fade(id, phase > 0 ? 0.3 : 1, TweenTicks, "easeOut");
      }
    }
    (void)pictures.Update({values, values}, game);
    // Clearing is timed in both benchmarks, so it does not tilt the comparison.
    screen->Clear();
    pictures.DrawPictures(animations, *screen, 0, 0, "top");
  });
}
BENCHMARK(BM_PicturesMoveScaleFade)->Unit(benchmark::kMicrosecond)->MinTime(0.1);

// The engine's floor: the same images drawn with options made beforehand.
void BM_BareDraws(benchmark::State& state) {
  std::vector<std::shared_ptr<veskel::Image>> images;
  // The colours of Images() in 16 bits a channel, each value times 257: 200 becomes 51400 and 60
  // becomes 15420.
  const veskel::RGBA64 colours[] = {{51400, 15420, 15420, 0xFFFF},
                                    {15420, 51400, 15420, 0xFFFF},
                                    {15420, 15420, 51400, 0xFFFF},
                                    {51400, 51400, 15420, 0xFFFF}};
  {
    // Images are filled inside a frame.
    veskel::glframe::Frame frame;
    for (const veskel::RGBA64& colour : colours) {
      images.push_back(veskel::NewImage(32, 32));
      images.back()->Fill(colour);
    }
  }
  std::vector<veskel::DrawImageOptions> options(Pictures);
  for (int id = 1; id <= Pictures; ++id) {
    veskel::DrawImageOptions& op = options[static_cast<size_t>(id - 1)];
    // The order matters: the image's middle is first moved to the origin, so the scale works about
    // it, and only then is it placed. For id 100 the 32 pixels of width become 38.4, centred on x
    // = 300.
    op.GeoM.Translate(-16, -16);
    op.GeoM.Scale(1.2, 1.1);
    op.GeoM.Translate(id * 3 % 320, id * 7 % 180);
    // An opacity below 1, as the fading pictures have for most of their course.
    op.ColorM.Scale(1, 1, 1, 0.6);
  }
  auto screen = veskel::NewImage(320, 180);
  // The frame number goes unused because the options stay the same, which leaves only the clear
  // and the draws in the timing.
  Frames(state, [&](int64_t) {
    screen->Clear();
    for (int id = 1; id <= Pictures; ++id) {
      screen->DrawImage(*images[static_cast<size_t>(id % 4)], &options[static_cast<size_t>(id - 1)]);
    }
  });
}
BENCHMARK(BM_BareDraws)->Unit(benchmark::kMicrosecond)->MinTime(0.1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ::testing::Environment* gl = veskel::glframe::NewEnvironment();
  // Called by hand because this main does not run the tests, and it is the test run that would
  // otherwise set the environment up.
  gl->SetUp();
  // Set before the benchmarks and not changed after, so Pictures::Update never reloads images for
  // a new language within the timing.
  lang::Set(languagetag::Language::MustParse("en"));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
