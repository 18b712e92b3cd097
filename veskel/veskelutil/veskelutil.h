// veskelutil: the engine's debugging utilities. This build carries only
// their set-up, which the program runs once at start: the debug-glyph
// picture (the 256 code points U+0000 to U+00FF, 6 x 16 pixels each, in
// 32 columns and 8 rows; white on transparent) unpacked from its gzip form
// into an engine image, and a 3 x 3 white image with its centre 1 x 1
// sub-image. Nothing draws with them yet.
//
//   const veskelutil::DebugImages& images = veskelutil::SetUp();
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/error.h"

namespace veskel {
class Image;
}

namespace veskel::veskelutil {

inline constexpr int64_t DebugGlyphsWidth = 192;
inline constexpr int64_t DebugGlyphsHeight = 128;

struct DebugImages {
  std::shared_ptr<Image> Glyphs;
  std::shared_ptr<Image> White;
  // White's centre pixel, (1, 1)-(2, 2).
  std::shared_ptr<Image> WhiteCentre;
};

// Makes the images at the first call and keeps them for the process's
// life; later calls give the same. A picture that does not unpack stops
// the program.
const DebugImages& SetUp();

// The debug-glyph picture as straight 8-bit RGBA, 768 bytes a row.
base::Result<std::vector<uint8_t>> DebugGlyphPixels();

}  // namespace veskel::veskelutil
