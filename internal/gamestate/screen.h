// Screen: the effects over the whole map view of a running game. A colour
// tint, which the map drawing applies to a copy of the map image; a fade to
// a solid colour and back, drawn over the map image as its last layer; and
// a shake, a triangle wave added to the view offset once per frame. The
// game owns one, advances it once per tick, forwards the commands' fades,
// tints and shakes to it and saves it with the game (its "screen").
//
//   gamestate::Screen screen;
//   screen.SetFadeColor({0, 0, 0, 65535});
//   screen.FadeOut(30);            // covers the view over 30 ticks, then stays
//   screen.Update();               // once per tick
//   screen.Draw(*mapImage);        // the fade, over the whole image
//   character::Point shake = screen.ShakeOffset();   // once per frame
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "internal/character/character.h"
#include "internal/tint/tint.h"
#include "veskel/color.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace veskel {
class Image;
}  // namespace veskel

namespace world {
class SavedReferences;
}  // namespace world

namespace gamestate {

// The shake count of a shake without end.
inline constexpr int64_t EndlessShake = 2147483647;
// Any other direction shakes horizontally.
inline constexpr std::string_view ShakeDirectionVertical = "vertical";
inline constexpr std::string_view ShakeDirectionHorizontal = "horizontal";

// An 8-bit colour as the fade keeps it: the high bytes of the colour it was
// given.
struct FadeColor {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;
  friend bool operator==(const FadeColor&, const FadeColor&) = default;
};

class Screen {
 public:
  // What the saved game holds of the screen, in its saved order; a new
  // screen has every field zero, false or empty.
  struct Saved {
    tint::Tint Tint;
    int64_t FadeInCount = 0;  // ticks left of a fade-in
    int64_t FadeInMaxCount = 0;
    int64_t FadeOutCount = 0;  // ticks left of a fade-out
    int64_t FadeOutMaxCount = 0;
    bool FadedOut = false;  // a fade-out has ended: the view stays covered
    gamestate::FadeColor FadeColor;
    int64_t ShakeCount = 0;  // ticks left of the shake
    int64_t ShakeMaxCount = 0;  // EndlessShake: no end
    int64_t ShakePower = 0;
    int64_t ShakeSpeed = 0;
    std::string ShakeDirection;
    static constexpr auto MsgpackFields();  // screen_saved_form.cpp
  };

  // One tick: the tint's tweens, the fades' and the shake's counts. A
  // fade-out that reaches its end leaves the view covered.
  void Update();

  // Fills all of `image` with the fade's colour at this tick's alpha;
  // nothing while no fade covers it.
  void Draw(veskel::Image& image) const;
  // The colour Draw fills with: the fade colour with its alpha times the
  // covered share (1 while faded out; a fade-in's share falls from 1, a
  // fade-out's rises from 0, and the fade-out's counts). None when the
  // share is 0 or less.
  std::optional<FadeColor> FadeFill() const;

  // Keeps the high 8 bits of each 16-bit component.
  void SetFadeColor(veskel::RGBA64 colour);
  // A fade-out covers the view over `count` ticks and then stays; a
  // fade-in uncovers it over `count` ticks from fully covered.
  void FadeOut(int64_t count);
  void FadeIn(int64_t count);
  bool IsFadedOut() const { return s_.FadedOut; }
  bool IsFading() const { return s_.FadeInCount > 0 || s_.FadeOutCount > 0; }
  // Covered by a finished fade-out, or tinted so that red, green and blue
  // are each exactly -1 or 1.
  bool IsFlooded() const;

  // The shake: `count` ticks, 0 or less for no end; any direction but
  // "vertical" is horizontal. StopShaking ends it at once.
  void StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction);
  void StopShaking();
  bool IsShaking() const { return s_.ShakeCount > 0; }
  // This frame's move of the view, in offscreen pixels: a triangle wave
  // between -2 and 2 times the power along the direction, (0, 0) without a
  // shake. An endless shake that has run its count starts over.
  character::Point ShakeOffset();

  // Moves the tint towards the four values over `count` ticks.
  void StartTint(int64_t count, std::string_view tweenType, double red, double green, double blue, double gray);
  bool IsChangingTint() const { return s_.Tint.IsChanging(); }
  const tint::Tint& Tint() const { return s_.Tint; }

  const Saved& State() const { return s_; }

  // A map of 12 entries: "tint", "fadeInCount", ... "shakeDirection"
  // (screen_saved_form.cpp).
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; a "fadeColor" that is no array of four keeps the
  // colour. A key outside the twelve fails with "gamestate:
  // Screen.DecodeMsgpack failed: invalid key: <key>", a value that does not
  // read with "gamestate: Screen.DecodeMsgpack failed: <cause>"; a failed
  // read leaves the screen as it was.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether the tint's courses have kinds that a curve draws.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;

 private:
  Saved s_;
};

}  // namespace gamestate
