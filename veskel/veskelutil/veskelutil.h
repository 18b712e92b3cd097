// veskelutil: the engine's debugging utilities. This build carries only
// their set-up, which the program runs once at start: the debug-glyph
// picture (the 256 code points U+0000 to U+00FF, 6 x 16 pixels each, in
// 32 columns and 8 rows; white on transparent) unpacked from its gzip form
// into an engine image, and a 3 x 3 white image with its centre 1 x 1
// sub-image; and DebugPrint, which draws a line of text with the glyphs
// where no font is loaded yet (the shell's notice while loading waits).
//
//   const veskelutil::DebugImages& images = veskelutil::SetUp();
//   veskelutil::DebugPrint(*screen, "loading", 10, 10, 2);
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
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

// Draws `text` (bytes as code points U+0000 to U+00FF; a line break starts
// the next line) in the debug glyphs, its top left at (x, y), each glyph
// scaled by `scale` with nearest filtering. Sets the images up at its first
// call.
void DebugPrint(Image& screen, std::string_view text, double x, double y, double scale = 1);

}  // namespace veskel::veskelutil
