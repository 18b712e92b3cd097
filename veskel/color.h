// The colour values the engine takes: four alpha-premultiplied 16-bit
// components (0 to 65535), the precision every colour is widened to before
// the engine reads it.
#pragma once

#include <cstdint>

namespace veskel {

struct RGBA64 {
  uint16_t r = 0;
  uint16_t g = 0;
  uint16_t b = 0;
  uint16_t a = 0;
};

}  // namespace veskel
