// Tests, benchmarks and the tick runner's tests only: a game's host over
// scripted parts (interpreters, audio, log and clock) and
// the real ones that need no display (the asset store, the input state over
// scripted devices, the windows' input, the typed texts, the pictures' and
// animations' services), with a scripted scene manager.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/animation/asset_manager.h"
#include "internal/assets/assets.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/engine_host.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/scripted_interpreter_test_util.h"
#include "internal/gamestate/scripted_manager_test_util.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/languagetag/languagetag.h"
#include "internal/picture/picture.h"
#include "internal/picture/tinted_copies.h"
#include "internal/shader/shader.h"

namespace gamestate::testutil {

// Logs "bgm <name> <volume> <fade>", "resume bgm ...", "pause bgm <fade>",
// "se <name> <volume>", "gc"; the music playing is what the test sets.
// With `Files` set, a sound that has no file there (".mp3", ".ogg" or
// ".wav") fails as the audio manager's does: the first failure is kept
// until TakeError.
class ScriptedAudio final : public AudioServices, public typingeffect::Sounds, public animation::SoundPlayer {
 public:
  void PlaySE(const std::string& name, double volume) override {
    Log.push_back("se " + name + " " + Number(volume));
    Find("audio/se/" + name);
  }
  void PlaySE(std::string_view name, double volume) override { PlaySE(std::string(name), volume); }
  void PlayBGM(const std::string& name, double volume, int64_t fadeTime) override {
    Log.push_back("bgm " + name + " " + Number(volume) + " " + std::to_string(fadeTime));
    Find("audio/bgm/" + name);
  }
  void ResumeBGM(const std::string& name, double volume, int64_t fadeTime) override {
    Log.push_back("resume bgm " + name + " " + Number(volume) + " " + std::to_string(fadeTime));
    Find("audio/bgm/" + name);
  }
  void PauseBGM(int64_t fadeTime) override { Log.push_back("pause bgm " + std::to_string(fadeTime)); }
  std::string PlayingBGMName() override { return PlayingName; }
  double PlayingBGMVolume() override { return PlayingVolume; }
  void GC() override { Log.push_back("gc"); }
  std::optional<base::Error> TakeError() override { return std::exchange(Failure, std::nullopt); }

  std::vector<std::string> Log;
  std::string PlayingName;
  double PlayingVolume = 0;
  const assets::Store* Files = nullptr;
  std::optional<base::Error> Failure;

 private:
  void Find(const std::string& path) {
    if (Files == nullptr || Failure) return;
    for (const char* extension : {".mp3", ".ogg", ".wav"}) {
      if (Files->Exists(path + extension)) return;
    }
    Failure = base::Errorf("audio: %s not found", path);
  }
  static std::string Number(double value) {
    std::string text = std::to_string(value);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }
};

class ScriptedLog final : public world::Logger {
 public:
  void Log(std::string_view line) override { Lines.emplace_back(line); }
  std::vector<std::string> Lines;
};

class FixedClock final : public world::Clock {
 public:
  int64_t UnixTime() const override { return Now; }
  int64_t Now = 1700000000;
};

class EnglishLanguage final : public typingeffect::InterfaceLanguage {
 public:
  const languagetag::Language& Current() override { return tag_; }

 private:
  languagetag::Language tag_ = languagetag::Language::MustParse("en");
};

// Everything a game is made with, and the scene manager of its ticks.
struct GameFixture {
  GameFixture() {
    host.Assets = &Store;
    host.Input = &Input;
    host.Interpreters = &Interpreters;
    host.Audio = &Audio;
    host.WindowInput = &WindowInput;
    host.Sounds = &Audio;
    host.Language = &Language;
    host.Log = &Log;
    host.Clock = &Clock;
    host.Pictures = &PictureServices;
    host.AnimationAssets = &AnimationAssets;
    host.AnimationSounds = &Audio;
    host.Effects = &Effects;
    host.RandomSeed = [] { return uint64_t{7}; };
  }
  GameFixture(const GameFixture&) = delete;
  GameFixture& operator=(const GameFixture&) = delete;

  input::ScriptedDevices Devices;
  input::State Input{&Devices};
  assets::Store Store{&Input};
  ScriptedFactory Interpreters;
  ScriptedAudio Audio;
  EngineInput WindowInput{Input};
  EnglishLanguage Language;
  ScriptedLog Log;
  FixedClock Clock;
  shader::Shaders Shaders{Store};
  TypingEffects Texts{typingeffect::Host{&WindowInput, &Audio, &Language}};
  picture::TintedCopies Tinted;
  picture::Services PictureServices{&Store, &Shaders, &Texts, &Tinted};
  animation::AssetManager AnimationAssets{Store};
  effectrand::Generator Effects;
  GameHost host;
  ScriptedManager Manager;
};

}  // namespace gamestate::testutil
