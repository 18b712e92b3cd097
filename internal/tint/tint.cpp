/*
 * Moves four channel values together and turns them into changes of a colour matrix. Set gives the
 * channels one count and kind, each Update advances them one step, and Apply reads the values of
 * that moment without altering the tint. Saving, loading and checking go through one field table
 * over the same four channels, so a half-finished change can be stored and resumed.
 */
#include "internal/tint/tint.h"

#include "internal/easymsgpack/codec.h"
#include "veskel/colorm.h"

namespace tint {

void Tint::Set(double red, double green, double blue, double gray, int64_t count, std::string_view kind) {
  saved_.Red.Set(red, count, kind);
  saved_.Green.Set(green, count, kind);
  saved_.Blue.Set(blue, count, kind);
  saved_.Gray.Set(gray, count, kind);
}

void Tint::Update() {
  saved_.Red.Update();
  saved_.Green.Update();
  saved_.Blue.Update();
  saved_.Gray.Update();
}

std::array<double, 4> Tint::Current() const {
  return {saved_.Red.Current(), saved_.Green.Current(), saved_.Blue.Current(), saved_.Gray.Current()};
}

bool Tint::Zero() const {
  const std::array<double, 4> values = Current();
  return values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0;
}

void Tint::Apply(veskel::ColorM& cm) const {
  const auto [r, g, b, y] = Current();
  if (r == 0 && g == 0 && b == 0 && y == 0) return;
  // Desaturation mixes the channels, so it has to precede the per-channel steps; gray 0.25 leaves
  // a saturation factor of 0.75.
  if (y != 0) cm.ChangeHSV(0, 1 - y, 1);
  // A value of -0.25 scales its channel by 0.75, while zero and positive values scale by 1 and act
  // only through lift, so no channel is both scaled and shifted.
  auto darken = [](double v) { return v < 0 ? 1 + v : 1.0; };
  auto lift = [](double v) { return v > 0 ? v : 0.0; };
  cm.Scale(darken(r), darken(g), darken(b), 1);
  cm.Translate(lift(r), lift(g), lift(b), 0);
}

// Each channel by the tween value's own reader, also from nil; unknown keys
// are passed over, missing ones keep their channel.
constexpr auto Tint::Saved::MsgpackFields() {
  using easymsgpack::Field;
  using easymsgpack::kOwnCodec;
  return easymsgpack::Record<Saved>("Tint", Field("red", &Saved::Red, kOwnCodec).CheckedInside(),
                                    Field("green", &Saved::Green, kOwnCodec).CheckedInside(),
                                    Field("blue", &Saved::Blue, kOwnCodec).CheckedInside(),
                                    Field("gray", &Saved::Gray, kOwnCodec).CheckedInside())
      .ReadFailures("gamestate: %s.DecodeMsgpack failed: %w");
}

base::Result<> Tint::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

base::Result<> Tint::CheckSaved(const world::SavedReferences& refs) const {
  return easymsgpack::CheckSaved(saved_, refs);
}

base::Result<> Tint::DecodeMsgpack(easymsgpack::Reader& reader) { return easymsgpack::ReadSaved(reader, saved_); }

}  // namespace tint
