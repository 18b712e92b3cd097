// Test support: PNG files of given pixels, written through libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "veskel/readable.h"

namespace assets {

// A PNG file of w x h straight RGBA pixels, `colour` giving each.
std::vector<uint8_t> EncodeTestPNG(int64_t w, int64_t h, veskel::RGBA (*colour)(int64_t x, int64_t y));
// A PNG file of one colour.
std::vector<uint8_t> SolidPNG(int64_t w, int64_t h, veskel::RGBA colour);

}  // namespace assets
