#include "internal/tint/tint.h"

#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"
#include "veskel/colorm.h"

namespace tint {

void Tint::Set(double red, double green, double blue, double gray, int64_t count, std::string_view kind) {
  red_.Set(red, count, kind);
  green_.Set(green, count, kind);
  blue_.Set(blue, count, kind);
  gray_.Set(gray, count, kind);
}

void Tint::Update() {
  red_.Update();
  green_.Update();
  blue_.Update();
  gray_.Update();
}

std::array<double, 4> Tint::Current() const {
  return {red_.Current(), green_.Current(), blue_.Current(), gray_.Current()};
}

bool Tint::Zero() const {
  const std::array<double, 4> values = Current();
  return values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0;
}

void Tint::Apply(veskel::ColorM& cm) const {
  const auto [r, g, b, y] = Current();
  if (r == 0 && g == 0 && b == 0 && y == 0) return;
  if (y != 0) cm.ChangeHSV(0, 1 - y, 1);
  auto darken = [](double v) { return v < 0 ? 1 + v : 1.0; };
  auto lift = [](double v) { return v > 0 ? v : 0.0; };
  cm.Scale(darken(r), darken(g), darken(b), 1);
  cm.Translate(lift(r), lift(g), lift(b), 0);
}

base::Result<> Tint::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("red");
  enc.EncodeInterface(&red_);
  enc.EncodeString("green");
  enc.EncodeInterface(&green_);
  enc.EncodeString("blue");
  enc.EncodeInterface(&blue_);
  enc.EncodeString("gray");
  enc.EncodeInterface(&gray_);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> Tint::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Read into a copy so that a failed read leaves the tint as it was.
  Tint read = *this;
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "red") {
      dec.DecodeInterface(&read.red_);
    } else if (key == "green") {
      dec.DecodeInterface(&read.green_);
    } else if (key == "blue") {
      dec.DecodeInterface(&read.blue_);
    } else if (key == "gray") {
      dec.DecodeInterface(&read.gray_);
    } else {
      dec.Skip();
    }
  }
  if (dec.Error()) return base::Fail("gamestate: Tint.DecodeMsgpack failed: %w", *dec.Error());
  *this = std::move(read);
  return {};
}

}  // namespace tint
