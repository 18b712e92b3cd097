/*
 * Draws rectangles by stretching one shared white pixel, and computes the rounded-corner picture
 * on the CPU before copying it into an image. For that picture the coverage function gives the
 * blend of a corner pixel, the pixel function lays the four corners around the bands, and the
 * image function uploads the bytes.
 */
#include "internal/shape/shape.h"

#include <algorithm>

#include "base/fatal.h"
#include "veskel/image.h"

namespace shape {
namespace {

// A 3 x 3 opaque white image whose centre pixel every rectangle stretches
// (the border keeps linear sampling of the centre clean).
veskel::Image& EmptyImage() {
  static std::shared_ptr<veskel::Image> empty = [] {
    auto image = veskel::NewImage(3, 3);
    image->Fill({65535, 65535, 65535, 65535});
    // The rectangle ends before (2, 2), so it holds one pixel, and scaling by width and height
    // covers exactly that area.
    return image->SubImage(veskel::Rectangle{1, 1, 2, 2});
  }();
  return *empty;
}

}  // namespace

void DrawRect(veskel::Image& dst, int64_t x, int64_t y, int64_t width, int64_t height, veskel::RGBA64 colour) {
  // Also keeps the divisions by a below from dividing by zero.
  if (colour.a == 0) return;
  const double a = colour.a;
  veskel::DrawImageOptions op;
  op.GeoM.Scale(static_cast<double>(width), static_cast<double>(height));
  // Translated after scaling, or the position would be scaled too.
  op.GeoM.Translate(static_cast<double>(x), static_cast<double>(y));
  // Dividing by alpha undoes the premultiplication: {0, 32768, 0, 32768} gives green 1 and alpha
  // about 0.5.
  op.ColorM.Scale(colour.r / a, colour.g / a, colour.b / a, a / 65535);
  dst.DrawImage(EmptyImage(), &op);
}

double CircleCoverage(int64_t radius, int64_t i, int64_t j) {
  const double r = static_cast<double>(radius);
  const double dx = r - (static_cast<double>(i) + 0.5);
  const double dy = r - (static_cast<double>(j) + 0.5);
  const double inner = (r - 0.5) * (r - 0.5);
  const double outer = (r + 0.5) * (r + 0.5);
  // The blend runs from half a pixel inside the radius to half a pixel outside, in squared
  // distances. For radius 8 and cell (1, 3) the distance is 6.5² + 4.5² = 62.5 between 56.25 and
  // 72.25, so t is 0.39 and the share about 0.34.
  const double t = std::clamp((dx * dx + dy * dy - inner) / (outer - inner), 0.0, 1.0);
  return (3 - 2 * t) * t * t;
}

std::vector<uint8_t> RoundedCornerPixels(int64_t radius, veskel::RGBA64 foreground, veskel::RGBA64 background) {
  if (radius < 1) base::Fatalf("shape: radius must be positive but %d", radius);
  const int64_t r = radius, size = 3 * r;
  const uint16_t fg[4] = {foreground.r, foreground.g, foreground.b, foreground.a};
  const uint16_t bg[4] = {background.r, background.g, background.b, background.a};
  std::vector<uint8_t> pix(static_cast<size_t>(size * size * 4));
  for (int64_t j = 0; j < size; j++) {
    for (int64_t i = 0; i < size; i++) {
      uint8_t* p = &pix[static_cast<size_t>((j * size + i) * 4)];
      const bool band = (i >= r && i < 2 * r) || (j >= r && j < 2 * r);
      if (band) {
        for (int c = 0; c < 4; c++) p[c] = static_cast<uint8_t>(fg[c] / 257);
        continue;
      }
      // Leaves out the middle band: with radius 8, pixels 16 to 23 become circle cells 8 to 15.
      const double a = CircleCoverage(r, i < r ? i : i - r, j < r ? j : j - r);
      for (int c = 0; c < 4; c++) p[c] = static_cast<uint8_t>((bg[c] * a + fg[c] * (1 - a)) / 257);
    }
  }
  return pix;
}

std::shared_ptr<veskel::Image> RoundedCornerImageForNinePatch(int64_t radius, veskel::RGBA64 foreground,
                                                              veskel::RGBA64 background) {
  std::vector<uint8_t> pix = RoundedCornerPixels(radius, foreground, background);
  auto image = veskel::NewImage(3 * radius, 3 * radius);
  image->ReplacePixels(pix);
  return image;
}

}  // namespace shape
