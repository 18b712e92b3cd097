// The face interface of the engine's text drawing: what a font gives for a
// character, in 26.6 fixed point (a signed 32-bit count of 1/64 pixel; x to
// the right, y down, relative to the dot on the baseline).
//
//   veskel::text::Fixed advance = face.GlyphAdvance(U'A').Advance;  // 6 * 64
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "veskel/readable.h"

namespace veskel::text {

using Fixed = int32_t;

inline constexpr Fixed FixedInt(int64_t px) { return static_cast<Fixed>(px * 64); }
// Whole pixels, rounding down.
inline constexpr int64_t FixedFloor(Fixed v) { return v >> 6; }
// Whole pixels, rounding up.
inline constexpr int64_t FixedCeil(Fixed v) { return (static_cast<int64_t>(v) + 63) >> 6; }

struct FixedPoint {
  Fixed X = 0;
  Fixed Y = 0;
};

struct FixedRect {
  Fixed MinX = 0;
  Fixed MinY = 0;
  Fixed MaxX = 0;
  Fixed MaxY = 0;
  bool operator==(const FixedRect&) const = default;
};

// A glyph's coverage: alpha 0 to 255 for each pixel of Bounds().
class Mask {
 public:
  virtual ~Mask() = default;
  virtual Rectangle Bounds() const = 0;
  // 0 outside the bounds.
  virtual uint8_t AlphaAt(int64_t x, int64_t y) const = 0;
};

struct MaskedGlyph {
  // Where the mask lands, in whole pixels of the destination.
  Rectangle Dst;
  std::shared_ptr<const Mask> MaskImage;
  // The mask pixel drawn at Dst's top-left.
  int64_t MaskX = 0;
  int64_t MaskY = 0;
  Fixed Advance = 0;
  bool Found = false;
};

struct BoundsResult {
  FixedRect Bounds;
  Fixed Advance = 0;
  bool Found = false;
};

struct AdvanceResult {
  Fixed Advance = 0;
  bool Found = false;
};

struct FaceMetrics {
  Fixed Height = 0;
  Fixed Ascent = 0;
  Fixed Descent = 0;
};

// Faces are compared by identity: the caches are held per face object.
class Face {
 public:
  virtual ~Face() = default;
  // The glyph to draw with the pen at dot.
  virtual MaskedGlyph Glyph(FixedPoint dot, char32_t r) const = 0;
  virtual BoundsResult GlyphBounds(char32_t r) const = 0;
  virtual AdvanceResult GlyphAdvance(char32_t r) const = 0;
  // Added to the pen between prev and r.
  virtual Fixed Kern(char32_t prev, char32_t r) const = 0;
  virtual FaceMetrics Metrics() const = 0;
};

// Composites the glyphs of a UTF-8 string in colour clr (premultiplied) over
// dst, the first dot at `dot`, kerning between glyphs; glyphs the face lacks
// draw nothing.
void DrawString(RGBAImage& dst, const Face& face, FixedPoint dot, RGBA64 clr, std::string_view text);

}  // namespace veskel::text
