/*
 * Moves pixels between engine images, memory and PNG files, converting between the premultiplied
 * alpha used in memory and the straight alpha of PNG on the way.
 */
#include "veskel/text/testing/gl.h"

#include <png.h>

#include <algorithm>


namespace veskel::text::testing {

std::vector<uint8_t> Pixels(const Image& image) {
  const Rectangle b = image.Bounds();
  // Filled from index 0 whatever the bounds' origin, rows packed without padding.
  std::vector<uint8_t> pix(static_cast<size_t>(b.Dx() * b.Dy() * 4));
  size_t i = 0;
  for (int64_t y = b.MinY; y < b.MaxY; ++y) {
    for (int64_t x = b.MinX; x < b.MaxX; ++x) {
      const RGBA c = image.At(x, y);
      pix[i++] = c.R, pix[i++] = c.G, pix[i++] = c.B, pix[i++] = c.A;
    }
  }
  return pix;
}

std::string WritePNG(const Image& image, const std::string& path) {
  const Rectangle b = image.Bounds();
  std::vector<uint8_t> pix = Pixels(image);
  // PNG holds straight alpha.
  for (size_t i = 0; i < pix.size(); i += 4) {
    const unsigned a = pix[i + 3];
    // Rounds to nearest: colour 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128. Alpha 0 is
    // left alone to avoid dividing by zero.
    for (size_t c = 0; c < 3 && a != 0; ++c)
      pix[i + c] = static_cast<uint8_t>(std::min(255u, (pix[i + c] * 255u + a / 2) / a));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(b.Dx());
  png.height = static_cast<png_uint_32>(b.Dy());
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, pix.data(), 0, nullptr)) return png.message;
  return "";
}

PNGPixels ReadPNG(const std::string& path) {
  PNGPixels out;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    out.Error = png.message;
    return out;
  }
  // Must be set between the two read calls: the header read fills in the file's own format, and
  // both PNG_IMAGE_SIZE and the final read go by this field.
  png.format = PNG_FORMAT_RGBA;
  out.Width = png.width;
  out.Height = png.height;
  out.Pix.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.Pix.data(), 0, nullptr)) out.Error = png.message;
  for (size_t i = 0; i < out.Pix.size(); i += 4) {
    const unsigned a = out.Pix[i + 3];
    // The way back from WritePNG's example: (128 * 128 + 127) / 255 = 64.
    for (size_t c = 0; c < 3; ++c) out.Pix[i + c] = static_cast<uint8_t>((out.Pix[i + c] * a + 127) / 255);
  }
  return out;
}

}  // namespace veskel::text::testing
