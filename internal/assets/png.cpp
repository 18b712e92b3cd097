#include "internal/assets/png.h"

#include <png.h>

#include <string>
#include <vector>

namespace assets {

base::Result<veskel::RGBAImage> DecodePNG(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    std::string message = image.message;
    png_image_free(&image);
    return base::Fail("png: %s", message);
  }
  if (image.width == 0 || image.height == 0 || image.width > MaxPNGSide || image.height > MaxPNGSide) {
    png_image_free(&image);
    return base::Fail("png: image too large or empty: %d x %d", int64_t{image.width}, int64_t{image.height});
  }
  image.format = PNG_FORMAT_RGBA;
  const int64_t w = image.width, h = image.height;
  std::vector<uint8_t> pix(static_cast<size_t>(w * h * 4));
  if (!png_image_finish_read(&image, nullptr, pix.data(), static_cast<png_int_32>(w * 4), nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return base::Fail("png: %s", message);
  }
  // PNG keeps straight alpha; the engine takes it premultiplied.
  for (size_t i = 0; i < pix.size(); i += 4) {
    const uint32_t a = pix[i + 3];
    if (a == 255) continue;
    for (size_t c = 0; c < 3; c++) pix[i + c] = static_cast<uint8_t>((pix[i + c] * a + 127) / 255);
  }
  return veskel::RGBAImage(std::move(pix), w * 4, veskel::Rectangle{0, 0, w, h});
}

}  // namespace assets
