/*
 * Turns a premultiplied screen into a PNG file. WritePNG checks the dimensions, has straightPixels
 * adjust a copy of the pixels, encodes that copy in memory with libpng and only then opens the
 * file, so a failed encoding leaves an existing file untouched.
 */
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "veskel/internal/screenshot/screenshot.h"

namespace veskel::screenshot {
namespace {

// PNG holds straight alpha. Over black a premultiplied colour is itself,
// so only the alpha changes; a transparent screen is unpremultiplied.
std::vector<uint8_t> straightPixels(const ScreenPixels& pixels, bool transparent) {
  std::vector<uint8_t> out = pixels.Pixels;
  for (size_t i = 0; i + 3 < out.size(); i += 4) {
    const uint32_t a = out[i + 3];
    if (!transparent) {
      out[i + 3] = 255;
      continue;
    }
    // Alpha 0 would divide by zero, and alpha 255 leaves the colour as it is.
    if (a == 0 || a == 255) continue;
    // The division truncates: 64 at alpha 128 gives 64 * 255 / 128 = 127. The cap handles a colour
    // above its alpha, as 200 at alpha 100 would give 510.
    for (size_t c = 0; c < 3; c++) out[i + c] = static_cast<uint8_t>(std::min<uint32_t>(out[i + c] * 255u / a, 255));
  }
  return out;
}

}  // namespace

base::Result<> WritePNG(const std::string& path, const ScreenPixels& pixels, bool transparent) {
  // The encoder reads Height rows of Width * 4 bytes, so the buffer must match exactly.
  if (pixels.Width <= 0 || pixels.Height <= 0 ||
      pixels.Pixels.size() != static_cast<size_t>(pixels.Width) * static_cast<size_t>(pixels.Height) * 4) {
    return base::Fail("screenshot: %s: the screen is %dx%d with %d bytes of pixels", path, pixels.Width,
                      pixels.Height, pixels.Pixels.size());
  }
  const std::vector<uint8_t> straight = straightPixels(pixels, transparent);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixels.Width);
  image.height = static_cast<png_uint_32>(pixels.Height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> encoded(PNG_IMAGE_PNG_SIZE_MAX(image));
  // Holds the capacity going in and the encoded length coming out.
  png_alloc_size_t size = encoded.size();
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, straight.data(), pixels.Width * 4, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return base::Fail("screenshot: encoding %s: %s", path, message);
  }
  // The name is UTF-8; the path converts it for the platform's file API.
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return base::Fail("screenshot: creating %s: %s", path, std::strerror(errno));
  out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so the check below also sees a late write error.
  out.close();
  if (!out) return base::Fail("screenshot: writing %s: %s", path, std::strerror(errno));
  return {};
}

}  // namespace veskel::screenshot
