// libFuzzer target of a whole saved game (fuzz preset), over the sample
// game (games/sample):
//   scripts/fuzz gamestate_resume_fuzz 600 -fork=4 -ignore_crashes=1
// A million inputs over twelve processes, each job logging to fuzz-N.log in
// the working folder (the limits are those below):
//   scripts/fuzz gamestate_resume_fuzz 14400 -jobs=12 -workers=12 -runs=83334 -rss_limit_mb=2048 -malloc_limit_mb=512
// Each input is read as the saved progress through Game::Resume and the
// check before Resume offers it; a game that passes plays 720 ticks (twelve
// seconds, six times the title's trial) headless, each drawn through the
// engine's recording driver. Keys are pressed at set ticks of every
// 120-tick round (PressedKeys): the action key, so that messages close and
// choices are picked, an arrow that moves a choice's focus or steps, the
// cancel key, and a walk in the round's direction, turning from round to
// round, which saves at its first step as the shipped player does. Music
// and sound effects are looked up in the asset store as the audio manager
// looks them up: a name the game lacks is the audio's error, which ends the
// play as it ends the shell's update. An input is refused (the read, the
// check, a tick's error or the audio's) or plays: none may crash or reach
// the fatal path, which stops the target with the message.
//
// One input's run is bounded. In time: at most 720 ticks, in each at most
// StepsPerTick steps of each interpreter, and the play stops at the first
// tick in which an interpreter took them all (a list that never waits);
// a seed that plays all its ticks takes about 0.7 s under the sanitizers,
// an input that stops at once a few milliseconds, well within scripts/fuzz's
// -timeout=10. In memory: a save of at most -max_len=65536 bytes, and what
// its commands grow in those steps (lists, pictures, texts); the
// sanitizer's quarantine of freed memory is 64 MB (__asan_default_options
// below). One process of the target runs within scripts/fuzz's
// -rss_limit_mb=512 for minutes; a run of a million inputs needs
// -rss_limit_mb=2048 -malloc_limit_mb=512: the images that the asset store
// and the tinted copies keep once made serve every input and grow with the
// rooms and pictures the inputs reach; a single allocation may still take
// no more than 512 MB.
//
// testdata/fuzz/resume holds the seeds and every input that once stopped
// the target; the package's replay tests feed them all. The seeds are saves
// the shipped player made: in quick play and a few steps, as the play tests
// make them, and in the middle of an event (event_saved_before_message_*:
// a save command, then a message, then the rest of the event: a choice, a
// picture, music and a sound, a tween and an animation, a common event that
// saves before a message of its own, a route, a transfer), which
// testdata/midevent/make_seeds.py plays in a test game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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
#include "internal/input/devices.h"
#include "internal/input/input.h"
#include "internal/load/load.h"
#include "internal/picture/tinted_copies.h"
#include "internal/shader/shader.h"
#include "veskel/headless/headless.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

// Ticks a resumed game plays, in rounds of the key script.
constexpr int64_t RoundTicks = 120;
constexpr int64_t PlayedTicks = 6 * RoundTicks;
// What one interpreter may do in one tick (the player allows a million):
// a step takes some microseconds under the sanitizers.
constexpr int64_t StepsPerTick = 1'000;
// The offscreen size of the landscape layout; the map is drawn at a third.
constexpr int64_t ScreenWidth = 960;
constexpr int64_t ScreenHeight = 540;

// A key held from a tick of the round for some ticks; no key stands for
// the arrow of the round: up, right, down, left in turn.
struct Press {
  std::optional<input::Key> Key;
  int64_t From;
  int64_t Ticks;
};
constexpr std::array<input::Key, 4> RoundArrows = {input::KeyArrowUp, input::KeyArrowRight, input::KeyArrowDown,
                                                   input::KeyArrowLeft};
// The action key (Enter, Space, Z) shows a message's whole text, closes it
// and picks a choice that has been open for 30 ticks; Down moves a choice's
// focus; X cancels; an arrow held for two ticks or more is a step, and the
// round's arrow, held for 20, walks. Every press ends within its round.
constexpr std::array<Press, 8> PressedKeys = {{
    {input::KeyEnter, 4, 2},
    {input::KeyEnter, 20, 2},
    {input::KeyArrowDown, 34, 3},
    {input::KeyEnter, 48, 2},
    {input::KeySpace, 62, 2},
    {std::nullopt, 72, 20},
    {input::KeyX, 98, 2},
    {input::KeyZ, 110, 2},
}};

// The keyboard of the key script; nothing else is ever used.
class ScriptedKeys final : public input::Devices {
 public:
  // The script from its start, for the next input; Tick before each tick.
  void Restart() { tick_ = 0; }
  void Tick() { ++tick_; }

  bool IsKeyPressed(input::Key key) const override { return KeyPressDuration(key) > 0; }
  int64_t KeyPressDuration(input::Key key) const override {
    for (const Press& press : PressedKeys) {
      const int64_t held = Into(press);
      if (KeyOf(press) == key && held >= 0 && held < press.Ticks) return held + 1;
    }
    return 0;
  }
  bool IsKeyJustReleased(input::Key key) const override {
    for (const Press& press : PressedKeys) {
      if (KeyOf(press) == key && Into(press) == press.Ticks) return true;
    }
    return false;
  }
  std::pair<int64_t, int64_t> CursorPosition() const override { return {0, 0}; }
  bool IsMouseButtonPressed(input::MouseButton) const override { return false; }
  std::pair<double, double> Wheel() const override { return {0, 0}; }
  std::vector<input::TouchID> TouchIDs() const override { return {}; }
  std::pair<int64_t, int64_t> TouchPosition(input::TouchID) const override { return {0, 0}; }
  std::vector<input::GamepadID> GamepadIDs() const override { return {}; }
  std::string GamepadName(input::GamepadID) const override { return ""; }
  bool IsStandardGamepadLayoutAvailable(input::GamepadID) const override { return false; }
  double StandardGamepadAxisValue(input::GamepadID, input::StandardGamepadAxis) const override { return 0; }
  bool IsStandardGamepadButtonPressed(input::GamepadID, input::StandardGamepadButton) const override { return false; }
  int64_t StandardGamepadButtonPressDuration(input::GamepadID, input::StandardGamepadButton) const override {
    return 0;
  }
  bool IsStandardGamepadButtonJustReleased(input::GamepadID, input::StandardGamepadButton) const override {
    return false;
  }
  void VibrateGamepad(input::GamepadID, const input::VibrateGamepadOptions&) override {}

 private:
  // The ticks since the press began in this tick's round (negative before).
  int64_t Into(const Press& press) const { return (tick_ - 1) % RoundTicks - press.From; }
  input::Key KeyOf(const Press& press) const {
    if (press.Key) return *press.Key;
    return RoundArrows[static_cast<size_t>((tick_ - 1) / RoundTicks) % RoundArrows.size()];
  }

  int64_t tick_ = 0;
};

// Music and sound effects that play nowhere, found as the audio manager
// finds them ("audio/bgm/" or "audio/se/" + name with ".mp3", ".ogg" or
// ".wav" in the asset store). The first name it cannot find is kept until
// the game takes it (TakeError), as the audio manager keeps its first
// failure; Update returns one the game left.
class FoundAudio final : public AudioServices, public typingeffect::Sounds, public animation::SoundPlayer {
 public:
  explicit FoundAudio(const assets::Store& store) : store_(store) {}

  // Nothing plays and nothing has failed, for the next input.
  void Restart() {
    playing_.clear();
    volume_ = 0;
    error_.reset();
  }
  base::Result<> Update() const {
    if (error_) return std::unexpected(*error_);
    return {};
  }

  void PlaySE(const std::string& name, double) override { Find("audio/se/" + name); }
  void PlaySE(std::string_view name, double volume) override { PlaySE(std::string(name), volume); }
  void PlayBGM(const std::string& name, double volume, int64_t) override { Play(name, volume); }
  void ResumeBGM(const std::string& name, double volume, int64_t) override { Play(name, volume); }
  void PauseBGM(int64_t) override {
    if (error_) return;
    playing_.clear();
    volume_ = 0;
  }
  std::string PlayingBGMName() override { return playing_; }
  double PlayingBGMVolume() override { return volume_; }
  void GC() override {}
  // The game takes the failure as its own tick's error, as it takes the
  // audio manager's.
  std::optional<base::Error> TakeError() override { return std::exchange(error_, std::nullopt); }

 private:
  bool Find(const std::string& path) {
    if (error_) return false;
    for (const char* extension : {".mp3", ".ogg", ".wav"}) {
      if (store_.Exists(path + extension)) return true;
    }
    error_ = base::Fail("audio: %s not found", path).error();
    return false;
  }
  void Play(const std::string& name, double volume) {
    if (!Find("audio/bgm/" + name)) return;
    playing_ = name;
    volume_ = volume;
  }

  const assets::Store& store_;
  std::string playing_;
  double volume_ = 0;
  std::optional<base::Error> error_;
};

// The game's log, unread but for the line of an interpreter that took its
// whole budget of steps in a tick without waiting (Interpreter::Update):
// such a list takes the budget again in every tick after, so the play
// stops there, and an input's time stays within its ticks' steps.
class BudgetLog final : public world::Logger {
 public:
  void Restart() { budgetSpent_ = false; }
  bool BudgetSpent() const { return budgetSpent_; }
  void Log(std::string_view line) override {
    if (line.find("steps in one tick without waiting") != std::string_view::npos) budgetSpent_ = true;
  }

 private:
  bool budgetSpent_ = false;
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
  ScriptedKeys Keys;
  input::State Input{&Keys};
  assets::Store Store{&Input};
  InterpreterPool Interpreters{InterpreterPool::Limits{.StepsPerTick = StepsPerTick}};
  FoundAudio Audio{Store};
  EngineInput WindowInput{Input};
  English Language;
  BudgetLog Log;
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
  // A resumed game sets the store's image folder: each input starts from
  // none, with no key pressed yet and no music.
  sample.Store.SetAltImageDir("");
  sample.Keys.Restart();
  sample.Input = input::State(&sample.Keys);
  sample.Input.SetLandscapeMode(true);
  sample.Audio.Restart();
  sample.Log.Restart();
  // Images are made and written inside a frame, as the run loop's update
  // runs: the reading of the save as well as each tick.
  auto frame = std::make_unique<veskel::headless::Frame>();
  base::Result<std::unique_ptr<Game>> game = Game::Resume(bytes, sample.Host);
  if (!game) return;
  if (!(*game)->CheckResumable(*sample.Project.Game)) return;
  testutil::ScriptedManager manager;
  manager.Project = sample.Project.Game.get();
  manager.Offscreen = {ScreenWidth, ScreenHeight};
  // The platform stores the permanent variables a game saves, so that a
  // command waiting for the answer goes on.
  manager.AnswersPermanentSaves = true;
  for (int64_t tick = 0; tick < PlayedTicks; ++tick) {
    // An error ends the play, as the title's trial refuses the save then
    // and the run ends on it after the trial: the audio's first, as the
    // shell's update takes it before the scene's.
    if (!sample.Audio.Update()) return;
    sample.Keys.Tick();
    sample.Input.Update(1, 1);
    if (!(*game)->Update(manager, false, false, 0) || sample.Log.BudgetSpent()) return;
    sample.Screen->Clear();
    (*game)->DrawMap(*sample.MapImage, *sample.TintImage, *sample.Screen);
    (*game)->DrawWindows(*sample.Screen);
    frame.reset();
    frame = std::make_unique<veskel::headless::Frame>();
  }
}

}  // namespace
}  // namespace gamestate

// The sanitizer keeps freed memory aside to catch a use after free; 720
// ticks of play free so much that its default 256 MB of it would fill half
// of scripts/fuzz's 512 MB within the first inputs. A quarter of that still
// holds what many ticks free.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }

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
