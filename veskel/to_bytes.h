// The pixel bytes of a readable image as ReplacePixels takes them: 4 bytes
// a pixel, premultiplied RGBA, rows of exactly 4 x width bytes (internal to
// the package).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "veskel/readable.h"

namespace veskel {

struct ImageBytes {
  // Empty when `bytes` is the source's own array.
  std::vector<uint8_t> owned;
  std::span<const uint8_t> bytes;
};

// An RGBA image whose array is exactly that long is passed as it is; a
// paletted one goes through its palette; anything else pixel by pixel.
ImageBytes ImageToBytes(const ReadableImage& source);

}  // namespace veskel
