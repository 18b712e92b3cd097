// One pixel as the tests of the drawing packages read it back: four 8-bit
// components, red first, as glReadPixels gives them with GL_RGBA and
// GL_UNSIGNED_BYTE and the drivers' ReadPixels do.
#pragma once

#include <cstdint>
#include <ostream>

namespace veskel::platform {

struct RGBA {
  std::uint8_t r, g, b, a;
  bool operator==(const RGBA&) const = default;
};

inline void PrintTo(const RGBA& c, std::ostream* os) {
  *os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << "," << int{c.a} << ")";
}

}  // namespace veskel::platform
