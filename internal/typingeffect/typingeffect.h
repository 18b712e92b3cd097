// The typed reveal of one text of the project: characters appear one after
// another at a fixed pace with a short typing sound, the controls "\." and
// "\|" in the text pause for 15 and 60 frames, "\^" ends the text there
// (nothing after it shows, it cannot be skipped, and it finishes by itself),
// and the player's "action", "cancel" or a press on the screen shows the
// rest at once or, once everything is shown, closes it. The text is read
// again every frame, so one that shows a variable follows its changes. Every
// message window owns one, so does every text picture.
//
//   typingeffect::TypingEffect effect(host, textID, style.TypingEffectDelay, style.SoundEffect, interpreterID, true);
//   effect.SetContent(game, values);   // every frame, before Update
//   effect.Update();
//   effect.Draw(screen, x, y, 2, "start", color, std::nullopt, std::nullopt);
//
// Only the frame-loop thread uses an effect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/uuid.h"
#include "internal/languagetag/languagetag.h"
#include "veskel/color.h"

namespace data {
struct Game;
}  // namespace data

namespace messagesyntax {
struct GameStateValues;
}  // namespace messagesyntax

namespace veskel {
class Image;
}  // namespace veskel

namespace typingeffect {

// What an effect reads of this tick's input.
class Input {
 public:
  virtual ~Input() = default;
  // Whether the virtual key ("action", "cancel", "up", ...) became pressed
  // this tick.
  virtual bool KeyTriggered(std::string_view key) = 0;
  // Whether a pointer press began this tick.
  virtual bool PointerTriggered() = 0;
  // The pointer in offscreen pixels.
  virtual std::pair<int64_t, int64_t> PointerPosition() = 0;
};

// Where typing and window sounds play: the sound effect "audio/se/" + name
// at a volume from 0 to 1.
class Sounds {
 public:
  virtual ~Sounds() = default;
  virtual void PlaySE(std::string_view name, double volume) = 0;
};

// The interface language, in which texts are looked up, measured and drawn.
class InterfaceLanguage {
 public:
  virtual ~InterfaceLanguage() = default;
  virtual const languagetag::Language& Current() = 0;
};

// What an effect uses of the running game; all three outlive the effect.
struct Host {
  typingeffect::Input* Input = nullptr;
  typingeffect::Sounds* Sounds = nullptr;
  typingeffect::InterfaceLanguage* Language = nullptr;
};

// The volume of the typing sound.
inline constexpr double TypingSoundVolume = 0.2;
// Pointer presses above this row (offscreen pixels) do not count as a
// request to go on: the header strip takes them.
inline constexpr int64_t PointerMinY = 48;

class TypingEffect {
 public:
  // An effect that shows nothing until the first SetContent. A delay of 0
  // shows the text at once up to its first pause; an empty sound effect
  // plays nothing.
  TypingEffect(const Host& host, data::UUID contentID, int64_t delay, std::string soundEffect, int64_t interpreterID,
               bool controlledByInput);

  // Reads the text in the current language and, when it changed, expands
  // its escapes. A text that changes after typing began is shown whole at
  // once; one that changes before starts over.
  void SetContent(const data::Game& game, const messagesyntax::GameStateValues& values);
  // One frame of typing, pauses, typing sound and the player's input.
  void Update();
  // The part typed so far at pixel (x, y): shadow first (eight times), then
  // the edge (four times), each offset by the scale, then the text in its
  // colour runs over the default colour.
  void Draw(veskel::Image& screen, int64_t x, int64_t y, double scale, std::string_view align,
            veskel::RGBA64 defaultColor, std::optional<veskel::RGBA64> edgeColor,
            std::optional<veskel::RGBA64> shadowColor) const;
  // The whole visible text as drawn at scale 2, in layout units (a third
  // of the screen's pixels).
  std::pair<int64_t, int64_t> Size() const;

  // Everything up to the end (or "\^") has been typed and no pause is left.
  bool AllContentsShown() const { return delayCount_ == 0 && index_ == lastIndex_; }
  // Typed up to "\^", or closed by the player.
  bool IsTerminated() const { return (index_ >= lastIndex_ && forceQuit_) || quit_; }

  // The text as drawn: the parsed text before its first "\^" without the
  // pause controls.
  const std::string& VisibleContent() const { return visibleContent_; }
  // How many bytes of VisibleContent have been typed.
  int64_t ShownBytes() const;

 private:
  // A colour change at a rune of the visible text: the caller's default
  // colour when none.
  struct Run {
    int64_t Rune = 0;
    std::optional<veskel::RGBA64> Color;
  };

  // Types one character at index_ and reports whether the typing sound
  // played for it.
  bool TypeOne(bool mayPlay);
  bool PlayerAsksToGoOn() const;

  Host host_;
  std::string soundEffect_;
  int64_t delay_;
  std::string contentBeforeParsing_;
  std::string content_;
  std::string visibleContent_;
  std::vector<Run> runs_;
  data::UUID contentID_;
  int64_t index_ = 0;
  int64_t lastIndex_ = 0;
  bool forceQuit_ = false;
  int64_t delayCount_ = 0;
  bool isSEPlayedInPreviousChar_ = false;
  int64_t interpreterID_;
  bool controlledByInput_;
  bool quit_ = false;

  // The measured size of visibleContent_ in sizeLanguage_.
  mutable std::optional<std::pair<int64_t, int64_t>> size_;
  mutable languagetag::Language sizeLanguage_;
};

}  // namespace typingeffect
