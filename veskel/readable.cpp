/*
 * Clips rectangles and reads single pixels from the two directly supported layouts; a position
 * outside the rectangle or beyond the stored bytes gives transparent black.
 */
#include "veskel/readable.h"

#include <algorithm>

namespace veskel {

Rectangle Rectangle::Intersect(const Rectangle& o) const {
  Rectangle r{std::max(MinX, o.MinX), std::max(MinY, o.MinY), std::min(MaxX, o.MaxX), std::min(MaxY, o.MaxY)};
  // Disjoint inputs leave Min past Max; returning zeros lets such results compare equal.
  if (r.Empty()) return {};
  return r;
}

RGBAImage::RGBAImage(const Rectangle& r)
    : Pix(static_cast<size_t>(4 * std::max<int64_t>(r.Dx(), 0) * std::max<int64_t>(r.Dy(), 0))),
      Stride(4 * std::max<int64_t>(r.Dx(), 0)),
      Rect(r) {}

RGBA64 RGBAImage::ColorAt(int64_t x, int64_t y) const {
  if (!Rect.Contains(x, y)) return {};
  const auto at = static_cast<size_t>((y - Rect.MinY) * Stride + (x - Rect.MinX) * 4);
  if (at + 4 > Pix.size()) return {};
  // Multiplying by 257 repeats the byte in both halves: 128 becomes 32896 and 255 becomes 65535.
  auto wide = [](uint8_t v) { return static_cast<uint16_t>(v * 257); };
  return {wide(Pix[at]), wide(Pix[at + 1]), wide(Pix[at + 2]), wide(Pix[at + 3])};
}

RGBA64 PalettedImage::ColorAt(int64_t x, int64_t y) const {
  if (!Rect.Contains(x, y)) return {};
  const auto at = static_cast<size_t>((y - Rect.MinY) * Stride + (x - Rect.MinX));
  if (at >= Pix.size() || Pix[at] >= Palette.size()) return {};
  return Palette[Pix[at]];
}

}  // namespace veskel
