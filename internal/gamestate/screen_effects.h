// The screen's fade, tint and shake as the game root uses them: advanced
// once per tick, changed by the interpreter's services, read by the offsets
// (the shake) and the transfer (the flood test), saved under "screen". The
// screen record of the map drawing implements it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "internal/character/character.h"
#include "internal/gamestate/services.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace gamestate {

class ScreenEffects {
 public:
  virtual ~ScreenEffects() = default;
  // One tick of the tint, the fades and the shake.
  virtual void Update() = 0;
  virtual void SetFadeColor(Color color) = 0;
  // Fades over that many ticks; a fade-in uncovers a faded-out screen.
  virtual void FadeIn(int64_t count) = 0;
  virtual void FadeOut(int64_t count) = 0;
  virtual bool IsFadedOut() const = 0;
  // A fade-in or fade-out runs.
  virtual bool IsFading() const = 0;
  // Covered by the fade, or by a tint whose red, green and blue are each -1
  // or 1.
  virtual bool IsFlooded() const = 0;
  // A count of 0 or less shakes until StopShaking.
  virtual void StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) = 0;
  virtual void StopShaking() = 0;
  virtual bool IsShaking() const = 0;
  virtual void StartTint(int64_t count, std::string_view tweenType, double red, double green, double blue,
                         double gray) = 0;
  virtual bool IsChangingTint() const = 0;
  // The shake's offset of this tick in offscreen pixels.
  virtual character::Point ShakeOffset() = 0;
  virtual base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const = 0;
  virtual base::Result<> DecodeMsgpack(easymsgpack::Reader& reader) = 0;
};

}  // namespace gamestate
