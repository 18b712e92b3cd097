// EngineHost: a game's host over the running program's services: the input
// state for the message windows and typed texts, the audio manager for
// music and sound effects, the interface language, the game log, the system
// clock, the custom shaders, the typed texts of text pictures and the
// animations' assets. The map scene and the tick runner make one and hand
// its GameHost to every game they make.
//
//   gamestate::EngineHost engine(store, input, interpreters);
//   auto game = gamestate::Game::NewGame(project, engine.Host());
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/animation/animations.h"
#include "internal/animation/asset_manager.h"
#include "internal/effectrand/effectrand.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/services.h"
#include "internal/picture/picture.h"
#include "internal/picture/tinted_copies.h"
#include "internal/shader/shader.h"
#include "internal/typingeffect/typingeffect.h"
#include "internal/window/window.h"
#include "internal/world/world.h"

namespace gamestate {

// The input state as the windows and typing effects read it.
class EngineInput final : public window::Input {
 public:
  explicit EngineInput(input::State& input) : input_(input) {}
  bool KeyTriggered(std::string_view key) override;
  bool PointerTriggered() override;
  std::pair<int64_t, int64_t> PointerPosition() override;
  bool PointerReleased() override;
  bool IsLastDeviceKeys() override;

 private:
  input::State& input_;
};

// The audio manager: the game's music and every sound effect.
class EngineAudio final : public AudioServices, public typingeffect::Sounds, public animation::SoundPlayer {
 public:
  void PlaySE(const std::string& name, double volume) override;
  void PlaySE(std::string_view name, double volume) override { PlaySE(std::string(name), volume); }
  void PlayBGM(const std::string& name, double volume, int64_t fadeTime) override;
  void ResumeBGM(const std::string& name, double volume, int64_t fadeTime) override;
  void PauseBGM(int64_t fadeTime) override;
  std::string PlayingBGMName() override;
  double PlayingBGMVolume() override;
  void GC() override;
  std::optional<base::Error> TakeError() override;
};

// The interface language.
class EngineLanguage final : public typingeffect::InterfaceLanguage {
 public:
  const languagetag::Language& Current() override;
};

// Lines of the game log, and the system clock.
class EngineLog final : public world::Logger {
 public:
  void Log(std::string_view line) override;
};
class SystemClock final : public world::Clock {
 public:
  int64_t UnixTime() const override;
};

// The typed reveals of text pictures: the messages' typing effect.
class TypingEffects final : public picture::TypedTexts {
 public:
  explicit TypingEffects(const typingeffect::Host& host) : host_(host) {}
  std::unique_ptr<picture::TypedText> New(const data::UUID& textID, int64_t delay, std::string_view soundEffect,
                                          int64_t interpreterID, bool controlledByInput) override;

 private:
  typingeffect::Host host_;
};

class EngineHost {
 public:
  // All three outlive the host. Every new or resumed game's random source is
  // seeded by `randomSeed`, or from the clock when it is empty.
  EngineHost(assets::Store& store, input::State& input, InterpreterFactory& interpreters,
             std::function<uint64_t()> randomSeed = nullptr);
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  const GameHost& Host() const { return host_; }

 private:
  EngineInput input_;
  EngineAudio audio_;
  EngineLanguage language_;
  EngineLog log_;
  SystemClock clock_;
  shader::Shaders shaders_;
  TypingEffects texts_;
  picture::TintedCopies tinted_;
  picture::Services pictures_;
  animation::AssetManager animationAssets_;
  effectrand::Generator effects_;
  GameHost host_;
};

}  // namespace gamestate
