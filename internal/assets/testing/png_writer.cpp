/*
 * Builds PNG files in memory for tests: the public functions lay out straight RGBA pixels row by
 * row from the top, and a shared encoder hands them to libpng, stopping the program on failure.
 */
#include "internal/assets/testing/png_writer.h"

#include <png.h>

#include "base/fatal.h"

namespace assets {
namespace {

std::vector<uint8_t> Encode(int64_t w, int64_t h, const std::vector<uint8_t>& pix) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer libpng just reports a size that will do; the second call writes. Row stride 0
  // means tightly packed rows.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pix.data(), 0, nullptr)) base::Fatal(image.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pix.data(), 0, nullptr)) base::Fatal(image.message);
  // The second call sets size to the bytes written, which may be fewer than were reserved.
  out.resize(size);
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeTestPNG(int64_t w, int64_t h, veskel::RGBA (*colour)(int64_t x, int64_t y)) {
  std::vector<uint8_t> pix;
  for (int64_t y = 0; y < h; y++) {
    for (int64_t x = 0; x < w; x++) {
      veskel::RGBA c = colour(x, y);
      pix.insert(pix.end(), {c.R, c.G, c.B, c.A});
    }
  }
  return Encode(w, h, pix);
}

std::vector<uint8_t> SolidPNG(int64_t w, int64_t h, veskel::RGBA colour) {
  std::vector<uint8_t> pix;
  for (int64_t i = 0; i < w * h; i++) pix.insert(pix.end(), {colour.R, colour.G, colour.B, colour.A});
  return Encode(w, h, pix);
}

}  // namespace assets
