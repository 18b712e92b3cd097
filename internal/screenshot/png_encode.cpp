/*
 * Turns an image into the bytes of a PNG file held in memory. EncodePNG reads the pixels, undoes
 * the multiplication by opacity and hands the rows to Encode, which drives libpng. One Writer
 * serves libpng both as output and as error target, so bytes and failure text come back together.
 */
#include <png.h>

#include <csetjmp>
#include <string>

#include "internal/screenshot/screenshot.h"
#include "veskel/image.h"
#include "veskel/to_bytes.h"

namespace screenshot {
namespace {

struct Writer {
  std::vector<uint8_t> Out;
  std::string Error;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* w = static_cast<Writer*>(png_get_io_ptr(png));
  w->Out.insert(w->Out.end(), data, data + size);
}

// Bytes go straight to the vector, so there is nothing to flush; a null in its place would make
// libpng use its own stdio flush.
void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
  static_cast<Writer*>(png_get_error_ptr(png))->Error = message;
  // libpng requires that an error handler does not return; the jump lands at the setjmp in Encode.
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here; nothing with a
// destructor lives in this frame.
bool Encode(Writer& w, const std::vector<uint8_t>& rows, int64_t width, int64_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, OnError, OnWarning);
  if (png == nullptr) {
    w.Error = "cannot start libpng";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 on the first pass and 1 after OnError, so one branch cleans up for both kinds
  // of failure.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (w.Error.empty()) w.Error = "cannot start libpng";
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &w, WriteBytes, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int64_t y = 0; y < height; y++) {
    png_write_row(png, const_cast<png_bytep>(rows.data() + y * width * 4));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

base::Result<std::vector<uint8_t>> EncodePNG(const veskel::Image& image) {
  const auto [width, height] = image.Size();
  if (width <= 0 || height <= 0) return base::Fail("screenshot: cannot encode an empty image of %dx%d", width, height);
  const veskel::ImageBytes pixels = veskel::ImageToBytes(image);
  // PNG keeps colours as they are, not multiplied by their opacity.
  std::vector<uint8_t> rows(pixels.bytes.begin(), pixels.bytes.end());
  for (size_t i = 0; i + 3 < rows.size(); i += 4) {
    const unsigned a = rows[i + 3];
    // Opacity 0 would divide by zero, and at 255 the colours are already right.
    if (a == 0 || a == 255) continue;
    // Adding a / 2 rounds to the nearest value: a colour of 64 at opacity 128 gives (16320 + 64) /
    // 128 = 128.
    for (size_t c = 0; c < 3; c++) rows[i + c] = static_cast<uint8_t>((rows[i + c] * 255u + a / 2) / a);
  }
  Writer w;
  if (!Encode(w, rows, width, height)) return base::Fail("screenshot: PNG encoding: %s", w.Error);
  return std::move(w.Out);
}

}  // namespace screenshot
