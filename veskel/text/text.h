// The engine's text drawing: strings drawn onto images with a font face,
// one glyph image per character, through per-face caches of advances,
// bounds and rendered glyph images, so that a glyph is measured and
// rasterised once and afterwards only drawn. Glyph images are white and take
// their colour from the draw's colour matrix.
//
//   veskel::text::CacheGlyphs(face, "Hello");
//   veskel::text::Draw(*screen, "Hello", face, 10, 26, white);
//
// A face holding more than 512 glyph images after a draw drops those not
// used in the last 60 ticks (a tick is one game update). Drawing and caching
// are serialised by one process-wide lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "veskel/color.h"
#include "veskel/image.h"
#include "veskel/text/face.h"

namespace veskel::text {

// The dot of the first character at the pixel (x, y), in colour clr, with
// source-over and nearest filtering.
void Draw(Image& dst, std::string_view text, const Face& face, int64_t x, int64_t y, RGBA64 clr);
// With the caller's options (none: the defaults): their GeoM places the
// text's origin; colour matrix, composite mode and filter apply to every
// glyph.
void DrawWithOptions(Image& dst, std::string_view text, const Face& face, const DrawImageOptions* options);
// Renders and caches the glyph images of every character of text.
void CacheGlyphs(const Face& face, std::string_view text);

// What the caches hold, for tests and benchmarks.
struct CacheStats {
  int64_t Images = 0;        // image entries of the face, with or without image
  int64_t Rasterised = 0;    // glyph images rendered for the face so far
};
CacheStats Stats(const Face& face);
// Whether r has an image entry in face's cache.
bool HasGlyphImage(const Face& face, char32_t r);
// The tick counter; the engine's before-update hook adds one per update.
int64_t Ticks();

}  // namespace veskel::text
