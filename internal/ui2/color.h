// The widgets' colours: straight (not premultiplied) 8-bit components, as
// the game data writes them ("#ff8000"), turned into the engine's
// premultiplied colour where they are drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "veskel/color.h"

namespace ui2 {

struct Color {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;
  bool operator==(const Color&) const = default;
};

inline constexpr Color White{255, 255, 255, 255};
inline constexpr Color Black{0, 0, 0, 255};

// The engine's premultiplied 16-bit form.
veskel::RGBA64 Premultiplied(Color c);

// A hash sign and exactly six hexadecimal digits, as red, green and blue,
// with the given alpha; none for any other text.
std::optional<Color> ParseColor(std::string_view text, uint8_t alpha);

}  // namespace ui2
