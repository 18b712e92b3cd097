/*
 * Draws a string straight into CPU pixels: DrawString walks the runes, moves the dot by kerning
 * and advance, clips each glyph to dst and hands every covered pixel to Blend.
 */
#include "veskel/text/face.h"

#include <algorithm>

#include "veskel/text/utf8.h"

namespace veskel::text {

namespace {

// Source-over of the premultiplied colour clr with coverage a (0..255) onto
// one 8-bit premultiplied pixel.
void Blend(uint8_t* p, RGBA64 clr, uint32_t a) {
  // Coverage scales the 16-bit colour before it drops to 8 bits: opaque white at a = 128 gives
  // 65535 * 128 / 255 >> 8 = 128, which leaves keep = 127.
  const uint32_t sr = clr.r * a / 255 >> 8, sg = clr.g * a / 255 >> 8, sb = clr.b * a / 255 >> 8;
  const uint32_t sa = clr.a * a / 255 >> 8;
  const uint32_t keep = 255 - sa;
  p[0] = static_cast<uint8_t>(sr + p[0] * keep / 255);
  p[1] = static_cast<uint8_t>(sg + p[1] * keep / 255);
  p[2] = static_cast<uint8_t>(sb + p[2] * keep / 255);
  p[3] = static_cast<uint8_t>(sa + p[3] * keep / 255);
}

}  // namespace

void DrawString(RGBAImage& dst, const Face& face, FixedPoint dot, RGBA64 clr, std::string_view text) {
  std::string_view rest = text;
  char32_t prev = 0;
  bool hasPrev = false;
  while (!rest.empty()) {
    size_t width;
    const char32_t r = DecodeRune(rest, &width);
    rest.remove_prefix(width);
    if (hasPrev) dot.X += face.Kern(prev, r);
    const MaskedGlyph g = face.Glyph(dot, r);
    if (g.Found && g.MaskImage) {
      // Only the loop range is clipped. Mask coordinates still count from g.Dst, so a glyph
      // starting at x = -2 shows its third mask column at x = 0.
      const Rectangle area = g.Dst.Intersect(dst.Rect);
      for (int64_t y = area.MinY; y < area.MaxY; ++y) {
        for (int64_t x = area.MinX; x < area.MaxX; ++x) {
          const uint8_t a = g.MaskImage->AlphaAt(g.MaskX + (x - g.Dst.MinX), g.MaskY + (y - g.Dst.MinY));
          if (a == 0) continue;
          Blend(&dst.Pix[static_cast<size_t>((y - dst.Rect.MinY) * dst.Stride + (x - dst.Rect.MinX) * 4)], clr, a);
        }
      }
    }
    // Applied even when nothing was drawn, so a missing glyph still takes the width the face
    // reports.
    dot.X += g.Advance;
    prev = r;
    hasPrev = true;
  }
}

}  // namespace veskel::text
