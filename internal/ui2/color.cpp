/*
 * Converts straight 8-bit colours to premultiplied 16-bit ones and reads colours from hash-sign
 * text.
 */
#include "internal/ui2/color.h"

namespace ui2 {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint16_t PremultipliedComponent(uint8_t c, uint8_t a) {
  // Times 257 widens 0..255 to 0..65535: c = 255 with a = 128 gives 65535 * 128 / 255 = 32896. The
  // largest product, 65535 * 255, fits in 32 bits.
  return static_cast<uint16_t>(uint32_t{c} * 257 * a / 255);
}

}  // namespace

veskel::RGBA64 Premultiplied(Color c) {
  return {PremultipliedComponent(c.R, c.A), PremultipliedComponent(c.G, c.A), PremultipliedComponent(c.B, c.A),
          static_cast<uint16_t>(uint32_t{c.A} * 257)};
}

std::optional<Color> ParseColor(std::string_view text, uint8_t alpha) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  uint8_t bytes[3];
  for (int i = 0; i < 3; i++) {
    // In "#ff8000", i = 1 reads characters 3 and 4, '8' and '0', which give 128.
    const int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Color{bytes[0], bytes[1], bytes[2], alpha};
}

}  // namespace ui2
