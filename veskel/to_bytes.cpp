/*
 * Flattens an image into packed 8-bit RGBA rows by one of three routes. A full-length RGBA array
 * is borrowed, so it must outlive the result; the other routes fill a zeroed buffer that the
 * result owns.
 */
#include "veskel/to_bytes.h"

#include <array>

namespace veskel {
namespace {

ImageBytes Owned(std::vector<uint8_t> out) {
  ImageBytes b{std::move(out), {}};
  // Set after the move, so the view points into the vector's final storage; a copied ImageBytes
  // would still view the first one's.
  b.bytes = b.owned;
  return b;
}

}  // namespace

ImageBytes ImageToBytes(const ReadableImage& source) {
  const Rectangle r = source.Bounds();
  const auto w = static_cast<size_t>(r.Dx());
  const auto h = static_cast<size_t>(r.Dy());
  const size_t n = 4 * w * h;
  if (const auto* rgba = dynamic_cast<const RGBAImage*>(&source); rgba && rgba->Pix.size() == n) {
    return {{}, rgba->Pix};
  }
  std::vector<uint8_t> out(n);
  if (const auto* p = dynamic_cast<const PalettedImage*>(&source)) {
    // Indices beyond the palette, and beyond the array, stay transparent.
    std::vector<std::array<uint8_t, 4>> table(256);
    for (size_t i = 0; i < p->Palette.size() && i < table.size(); ++i) {
      const RGBA64 c = p->Palette[i];
      table[i] = {static_cast<uint8_t>(c.r >> 8), static_cast<uint8_t>(c.g >> 8), static_cast<uint8_t>(c.b >> 8),
                  static_cast<uint8_t>(c.a >> 8)};
    }
    const auto stride = static_cast<size_t>(p->Stride);
    for (size_t j = 0; j < h; ++j) {
      for (size_t i = 0; i < w; ++i) {
        // Stride may exceed the width: with w 3 and stride 4, i 1 and j 2 read index 9 but write
        // from byte 28.
        const size_t at = j * stride + i;
        if (at >= p->Pix.size()) continue;
        const std::array<uint8_t, 4>& c = table[p->Pix[at]];
        std::copy(c.begin(), c.end(), out.begin() + static_cast<std::ptrdiff_t>(4 * (j * w + i)));
      }
    }
    return Owned(std::move(out));
  }
  // Bounds may start away from (0, 0), so k tracks the output position apart from x and y.
  size_t k = 0;
  for (int64_t y = r.MinY; y < r.MaxY; ++y) {
    for (int64_t x = r.MinX; x < r.MaxX; ++x) {
      const RGBA64 c = source.ColorAt(x, y);
      out[k++] = static_cast<uint8_t>(c.r >> 8);
      out[k++] = static_cast<uint8_t>(c.g >> 8);
      out[k++] = static_cast<uint8_t>(c.b >> 8);
      out[k++] = static_cast<uint8_t>(c.a >> 8);
    }
  }
  return Owned(std::move(out));
}

}  // namespace veskel
