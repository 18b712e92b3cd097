// The cost of a message per frame on the game thread: a 200-character
// message on the banner typed at one character a frame, updated and drawn
// each frame with a warm glyph cache, against its peer, the text service
// drawing the same typed part of the same text alone.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "internal/assets/assets.h"
#include "internal/data/project.h"
#include "internal/font/font.h"
#include "internal/lang/lang.h"
#include "internal/load/load.h"
#include "internal/window/testing/scripted.h"
#include "internal/window/window.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

#if !defined(WINDOW_SAMPLE_GAME_DIR)
#define WINDOW_SAMPLE_GAME_DIR ""  // not built: the benchmark stops at its start
#endif

namespace {

using typingeffect::testing::TextID;

// 200 characters in five lines of the banner's column, one word coloured.
const std::string Message =
    "The lantern flickered as Mara climbed\n"
    "the last steps of the tower. Below, the\n"
    "village lay quiet under the \\c[#fc3]snow\\c[0]; above,\n"
    "the old bell waited. She drew a breath\n"
    "and pulled the rope with all her might.";

// The window images of the sample game.
assets::Store& SampleAssets() {
  static assets::Store store;
  static const bool loaded = [] {
    std::ifstream in(std::string(WINDOW_SAMPLE_GAME_DIR) + "/assets.msgpack", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    load::LoadedData data;
    const std::string archive = bytes.str();
    return load::ParseAssets(load::Bytes(archive.begin(), archive.end()), &data) && store.Set(std::move(data.Assets), data.AssetsMetadata);
  }();
  if (!loaded) {
    std::fprintf(stderr, "window bench: no sample game assets in %s\n", WINDOW_SAMPLE_GAME_DIR);
    std::exit(1);
  }
  return store;
}

struct Scene {
  window::testing::ScriptedInput input;
  typingeffect::testing::SoundLog sounds;
  typingeffect::testing::FixedLanguage language{"en"};
  typingeffect::testing::MapValues values;
  data::Game game;
  window::testing::Scenes scenes{game};
  std::unique_ptr<window::Windows> windows;

  Scene() {
    typingeffect::testing::SetTexts(game, {{TextID(1), "en", Message}});
    Restart();
  }
  // A new banner, opened and about to type its first character.
  void Restart() {
    windows = std::make_unique<window::Windows>(window::Host{&input, &sounds, &language, &SampleAssets()});
    data::MessageStyle style;
    style.TypingEffectDelay = 1;
    style.SoundEffect = "type";
    windows->ShowMessage(TextID(1), nullptr, 0, "banner", "bottom", "start", 1, style);
    for (int i = 0; i < 8; ++i) Update();
  }
  void Update() {
    windows->Update(0, values, scenes, nullptr);
    sounds.played.clear();
  }
};

// Each iteration is one frame; the frame that sends the draws to the GPU
// ends outside the timing, as does the start of the next message once one
// has been typed whole.
void BM_TypedMessageFrame(benchmark::State& state) {
  Scene scene;
  auto screen = veskel::NewImage(960, 540);
  auto frame = std::make_unique<veskel::glframe::Frame>();
  for (auto _ : state) {
    scene.Update();
    scene.windows->Draw(*screen, 0, 0, 0);
    state.PauseTiming();
    frame.reset();
    frame = std::make_unique<veskel::glframe::Frame>();
    if (!scene.windows->IsAnimating(1)) scene.Restart();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypedMessageFrame)->Unit(benchmark::kMicrosecond);

// The peer: the same text drawn up to the same growing byte count, in one
// colour, without windows or typing.
void BM_TextServiceAlone(benchmark::State& state) {
  auto screen = veskel::NewImage(960, 540);
  auto frame = std::make_unique<veskel::glframe::Frame>();
  font::DrawTextOptions op;
  op.Language = languagetag::Language::MustParse("en");
  op.Color = veskel::RGBA64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  op.UseByteCount = true;
  const std::string text = font::ToValidContent(Message);
  int64_t shown = 0;
  for (auto _ : state) {
    op.ByteCount = shown;
    font::DrawText(*screen, text, 252, 400, op);
    state.PauseTiming();
    frame.reset();
    frame = std::make_unique<veskel::glframe::Frame>();
    shown = (shown + 1) % static_cast<int64_t>(text.size());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TextServiceAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ::testing::Environment* gl = veskel::glframe::NewEnvironment();
  gl->SetUp();
  lang::Set(languagetag::Language::MustParse("en"));
  {
    // The graphics' first-use costs and the glyph cache are warmed before
    // measuring.
    veskel::glframe::Frame frame;
    font::WarmUpPalettes();
    auto warm = veskel::NewImage(960, 540);
    font::DrawTextOptions op;
    op.Color = veskel::RGBA64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    op.UseByteCount = true;
    op.ByteCount = 1;
    font::DrawText(*warm, font::ToValidContent(Message), 0, 0, op);
    (void)warm->At(0, 0);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
