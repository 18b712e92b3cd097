// Tint: the colour tint of a character, a picture, an animation or the whole
// screen. Four tween values (red, green, blue, gray, fractions of full
// intensity: -1 removes a channel, 1 fills it, gray 1 removes all saturation)
// move together over one count of ticks and are added to a colour matrix
// when the owner draws.
//
//   tint::Tint tint;
//   tint.Set(-1, 0, 0, 0, 30, "");   // red off over 30 ticks
//   tint.Update();                   // once per tick
//   veskel::ColorM cm;
//   tint.Apply(cm);
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "internal/interpolation/interpolation.h"

namespace veskel {
class ColorM;
}  // namespace veskel

namespace world {
class SavedReferences;
}  // namespace world

namespace tint {

class Tint {
 public:
  // Every channel starts a course from its current value towards its target
  // over `count` ticks with the one kind (empty: "linear").
  void Set(double red, double green, double blue, double gray, int64_t count, std::string_view kind);
  void Update();
  // Red, green, blue and gray now.
  std::array<double, 4> Current() const;
  // True when the four current values are exactly 0.
  bool Zero() const;
  // Whether the change is still running (the channels run in step).
  bool IsChanging() const { return saved_.Red.IsChanging(); }
  // After what `cm` already does: desaturate by gray, darken by the negative
  // channels, lift by the positive ones; alpha never changes. A zero tint
  // leaves `cm` as it is.
  void Apply(veskel::ColorM& cm) const;

  const interpolation::I& Red() const { return saved_.Red; }
  const interpolation::I& Gray() const { return saved_.Gray; }

  // {"red", "green", "blue", "gray"}, each a tween value's saved form.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; unknown keys are passed over, missing ones keep their
  // channel.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether every channel's course has a kind that a curve draws.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;

  friend bool operator==(const Tint&, const Tint&) = default;

 private:
  // What is saved, in its saved order (the table is in tint.cpp).
  struct Saved {
    interpolation::I Red;
    interpolation::I Green;
    interpolation::I Blue;
    interpolation::I Gray;

    static constexpr auto MsgpackFields();
    friend bool operator==(const Saved&, const Saved&) = default;
  };

  Saved saved_;
};

}  // namespace tint
