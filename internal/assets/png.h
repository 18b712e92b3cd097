// PNG decoding into the engine's readable pixels (premultiplied RGBA),
// through libpng.
//
// The largest image is MaxPNGSide pixels on a side (16384 x 16384, 1 GiB of
// pixels). Before any pixel memory is taken, an image is also refused when
// its compressed data cannot hold what its header declares: deflate packs
// at most MaxDeflateRatio bytes into one, so a damaged or crafted file
// that ends early costs at most about that many times its own size, not
// what its header claims.
#pragma once

#include <cstdint>
#include <span>

#include "base/error.h"
#include "veskel/readable.h"

namespace assets {

inline constexpr int64_t MaxPNGSide = 16384;
inline constexpr int64_t MaxDeflateRatio = 1032;

base::Result<veskel::RGBAImage> DecodePNG(std::span<const uint8_t> bytes);

}  // namespace assets
