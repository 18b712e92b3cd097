/*
 * Connects a game to the running program's input, audio, language, log and clock through thin
 * adapters, and gathers them in one GameHost made of pointers. A call from the game goes through
 * such a pointer to an adapter and straight on to the engine module, with no state kept on the
 * way. Text pictures take a longer path: their factory makes one TypingText per request, which
 * owns a typing effect and forwards content, ticks and drawing to it.
 */
#include "internal/gamestate/engine_host.h"

#include <chrono>

#include "internal/audio/audio.h"
#include "internal/gamelog/gamelog.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/memory/memory.h"
#include "internal/messagesyntax/messagesyntax.h"

namespace gamestate {
namespace {

// A text picture's reveal over the messages' typing effect.
class TypingText final : public picture::TypedText {
 public:
  TypingText(const typingeffect::Host& host, const data::UUID& textID, int64_t delay, std::string_view soundEffect,
             int64_t interpreterID, bool controlledByInput)
      : effect_(host, textID, delay, std::string(soundEffect), interpreterID, controlledByInput) {}

  void SetContent(const data::Game& game, const messagesyntax::GameStateValues& values) override {
    effect_.SetContent(game, values);
  }
  void Update() override { effect_.Update(); }
  void Draw(veskel::Image& dst, int64_t x, int64_t y, double scale, std::string_view align,
            veskel::RGBA64 color) const override {
    // A picture has no values for the effect's last two optional arguments, so both are passed as
    // absent.
    effect_.Draw(dst, x, y, scale, align, color, std::nullopt, std::nullopt);
  }
  std::pair<int64_t, int64_t> Size() const override { return effect_.Size(); }
  bool AllContentsShown() const override { return effect_.AllContentsShown(); }
  bool IsTerminated() const override { return effect_.IsTerminated(); }

 private:
  typingeffect::TypingEffect effect_;
};

}  // namespace

bool EngineInput::KeyTriggered(std::string_view key) { return input_.KeyTriggered(key); }

bool EngineInput::PointerTriggered() { return input_.Triggered(); }

std::pair<int64_t, int64_t> EngineInput::PointerPosition() { return input_.Position(); }

bool EngineInput::PointerReleased() { return input_.Released(); }

bool EngineInput::IsLastDeviceKeys() { return input_.IsLastDeviceKeys(); }

void EngineAudio::PlaySE(const std::string& name, double volume) { audio::PlaySE(name, volume); }

void EngineAudio::PlayBGM(const std::string& name, double volume, int64_t fadeTime) {
  audio::PlayBGM(name, volume, fadeTime);
}

void EngineAudio::ResumeBGM(const std::string& name, double volume, int64_t fadeTime) {
  audio::ResumeBGM(name, volume, fadeTime);
}

void EngineAudio::PauseBGM(int64_t fadeTime) { audio::PauseBGM(fadeTime); }

std::string EngineAudio::PlayingBGMName() { return audio::PlayingBGMName(); }

double EngineAudio::PlayingBGMVolume() { return audio::PlayingBGMVolume(); }

void EngineAudio::GC() { memory::GC(); }

std::optional<base::Error> EngineAudio::TakeError() { return audio::TakeError(); }

const languagetag::Language& EngineLanguage::Current() { return lang::Get(); }

void EngineLog::Log(std::string_view line) { gamelog::Print(line); }

// Whole seconds with the fraction dropped: 1999 ms after the epoch gives 1. The system clock can
// be reset while the program runs, so a later call may return a smaller number.
int64_t SystemClock::UnixTime() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::unique_ptr<picture::TypedText> TypingEffects::New(const data::UUID& textID, int64_t delay,
                                                       std::string_view soundEffect, int64_t interpreterID,
                                                       bool controlledByInput) {
  return std::make_unique<TypingText>(host_, textID, delay, soundEffect, interpreterID, controlledByInput);
}

// Members are built in the order the class declares them, and texts_ and pictures_ take addresses
// of other members. Keep each of them declared after the members it points at.
EngineHost::EngineHost(assets::Store& store, input::State& input, InterpreterFactory& interpreters,
                       std::function<uint64_t()> randomSeed)
    : input_(input),
      shaders_(store),
      texts_(typingeffect::Host{&input_, &audio_, &language_}),
      pictures_{&store, &shaders_, &texts_, &tinted_},
      animationAssets_(store) {
  // Some of these pointers lead to the caller's objects, the others into this object's own
  // members, so host_ is usable only while the EngineHost lives. A copied host_ would still point
  // into the first object, which is why copying is deleted.
  host_.Assets = &store;
  host_.Input = &input;
  host_.Interpreters = &interpreters;
  host_.Audio = &audio_;
  host_.WindowInput = &input_;
  host_.Sounds = &audio_;
  host_.Language = &language_;
  host_.Log = &log_;
  host_.Clock = &clock_;
  host_.Pictures = &pictures_;
  host_.AnimationAssets = &animationAssets_;
  host_.AnimationSounds = &audio_;
  host_.Effects = &effects_;
  // An empty function tests false and selects the clock. The fallback reads the clock when it is
  // called, not here, so games seeded at different moments normally get different seeds.
  host_.RandomSeed = randomSeed ? std::move(randomSeed) : [] {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  };
  host_.Shifts = BuildWideMapShifts();
}

}  // namespace gamestate
