// PNG decoding into the engine's readable pixels (premultiplied RGBA),
// through libpng. Images beyond MaxPNGSide pixels on a side are refused
// before any pixel memory is taken.
#pragma once

#include <cstdint>
#include <span>

#include "base/error.h"
#include "veskel/readable.h"

namespace assets {

inline constexpr int64_t MaxPNGSide = 16384;

base::Result<veskel::RGBAImage> DecodePNG(std::span<const uint8_t> bytes);

}  // namespace assets
