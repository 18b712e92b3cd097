// libFuzzer target of a whole saved game (fuzz preset), over the sample
// game (games/sample):
//   scripts/fuzz gamestate_resume_fuzz 600 -fork=4 -ignore_crashes=1
// A run of a million inputs needs -rss_limit_mb=2048 -malloc_limit_mb=512:
// the images that the asset store and the tinted copies keep once made
// (they serve every input) and the sanitizer's quarantine of freed memory
// pass the usual 512 MB after some 700,000 inputs; a single allocation may
// still take no more than 512 MB.
// Each input is read as the saved progress through Game::Resume and the
// check before Resume offers it; a game that passes plays its first ticks
// headless, each drawn through the engine's recording driver, as the title's
// trial plays them. An input is refused (the read, the check or a tick's
// error) or plays: none may crash or reach the fatal path, which stops the
// target with the message. testdata/fuzz/resume holds the seeds (saves the
// shipped player made in quick play and a few steps, as the play tests
// make them) and every input that once stopped it; the package's replay
// tests feed them all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "internal/animation/asset_manager.h"
#include "internal/assets/assets.h"
#include "internal/data/project.h"
#include "internal/effectrand/effectrand.h"
#include "internal/gamestate/engine_host.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/scripted_manager_test_util.h"
#include "internal/input/input.h"
#include "internal/input/no_devices.h"
#include "internal/load/load.h"
#include "internal/picture/tinted_copies.h"
#include "internal/shader/shader.h"
#include "veskel/headless/headless.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

// Ticks a resumed game plays: a second, the first half of the title's trial.
constexpr int64_t PlayedTicks = 60;
// The offscreen size of the landscape layout; the map is drawn at a third.
constexpr int64_t ScreenWidth = 960;
constexpr int64_t ScreenHeight = 540;

// Music and sound effects that play nowhere; no music is playing.
class SilentAudio final : public AudioServices, public typingeffect::Sounds, public animation::SoundPlayer {
 public:
  void PlaySE(const std::string&, double) override {}
  void PlaySE(std::string_view, double) override {}
  void PlayBGM(const std::string&, double, int64_t) override {}
  void ResumeBGM(const std::string&, double, int64_t) override {}
  void PauseBGM(int64_t) override {}
  std::string PlayingBGMName() override { return ""; }
  double PlayingBGMVolume() override { return 0; }
  void GC() override {}
  std::optional<base::Error> TakeError() override { return std::nullopt; }
};

class QuietLog final : public world::Logger {
 public:
  void Log(std::string_view) override {}
};

class FixedTime final : public world::Clock {
 public:
  int64_t UnixTime() const override { return 1700000000; }
};

class English final : public typingeffect::InterfaceLanguage {
 public:
  const languagetag::Language& Current() override { return tag_; }

 private:
  languagetag::Language tag_ = languagetag::Language::MustParse("en");
};

std::string ReadFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    std::fprintf(stderr, "resume fuzz: cannot open %s\n", path.c_str());
    std::abort();
  }
  std::string bytes;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, n);
  return bytes;
}

// The sample game and what every game of the run is made with. Each input's
// game is made anew over them.
struct Sample {
  Sample() {
    const std::string folder = GAMESTATE_SAMPLE_GAME_DIR;
    if (!data::ReadProject(ReadFile(folder + "/project.msgpack"), Project)) std::abort();
    const std::string archive = ReadFile(folder + "/assets.msgpack");
    if (!load::ParseAssets(load::FileBytes(load::Bytes(archive.begin(), archive.end())), &Assets)) std::abort();
    if (!Store.Set(Assets.Assets, Assets.AssetsMetadata)) std::abort();
    Host.Assets = &Store;
    Host.Input = &Input;
    Host.Interpreters = &Interpreters;
    Host.Audio = &Audio;
    Host.WindowInput = &WindowInput;
    Host.Sounds = &Audio;
    Host.Language = &Language;
    Host.Log = &Log;
    Host.Clock = &Clock;
    Host.Pictures = &PictureServices;
    Host.AnimationAssets = &AnimationAssets;
    Host.AnimationSounds = &Audio;
    Host.Effects = &Effects;
    Host.RandomSeed = [] { return uint64_t{7}; };
  }

  data::Project Project;
  load::LoadedData Assets;
  input::NoDevices Devices;
  input::State Input{&Devices};
  assets::Store Store{&Input};
  InterpreterPool Interpreters;
  SilentAudio Audio;
  EngineInput WindowInput{Input};
  English Language;
  QuietLog Log;
  FixedTime Clock;
  shader::Shaders Shaders{Store};
  TypingEffects Texts{typingeffect::Host{&WindowInput, &Audio, &Language}};
  picture::TintedCopies Tinted;
  picture::Services PictureServices{&Store, &Shaders, &Texts, &Tinted};
  animation::AssetManager AnimationAssets{Store};
  effectrand::Generator Effects;
  GameHost Host;
  // The images every game draws into, as the map scene holds them.
  std::shared_ptr<veskel::Image> MapImage = veskel::NewImage((ScreenWidth - 1) / 3 + 1, (ScreenHeight - 1) / 3 + 1);
  std::shared_ptr<veskel::Image> TintImage = veskel::NewImage((ScreenWidth - 1) / 3 + 1, (ScreenHeight - 1) / 3 + 1);
  std::shared_ptr<veskel::Image> Screen = veskel::NewImage(ScreenWidth, ScreenHeight);
};

// The input resumed, checked and, when it passes, played and drawn.
void ResumeAndPlay(Sample& sample, std::span<const uint8_t> bytes) {
  // A resumed game sets the store's image folder: each input starts from none.
  sample.Store.SetAltImageDir("");
  // Images are made and written inside a frame, as the run loop's update
  // runs: the reading of the save as well as each tick.
  auto frame = std::make_unique<veskel::headless::Frame>();
  base::Result<std::unique_ptr<Game>> game = Game::Resume(bytes, sample.Host);
  if (!game) return;
  if (!(*game)->CheckResumable(*sample.Project.Game)) return;
  testutil::ScriptedManager manager;
  manager.Project = sample.Project.Game.get();
  manager.Offscreen = {ScreenWidth, ScreenHeight};
  for (int64_t tick = 0; tick < PlayedTicks; ++tick) {
    // An error ends the play, as the title's trial refuses the save then.
    if (!(*game)->Update(manager, false, false, 0)) return;
    sample.Screen->Clear();
    (*game)->DrawMap(*sample.MapImage, *sample.TintImage, *sample.Screen);
    (*game)->DrawWindows(*sample.Screen);
    frame.reset();
    frame = std::make_unique<veskel::headless::Frame>();
  }
}

}  // namespace
}  // namespace gamestate

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static gamestate::Sample* sample = new gamestate::Sample;
  try {
    gamestate::ResumeAndPlay(*sample, std::span(data, size));
  } catch (const base::Panic& panic) {
    std::fprintf(stderr, "resume fuzz: the fatal path: %s\n%s\n", panic.message().c_str(), panic.stack().c_str());
    std::abort();
  }
  return 0;
}
