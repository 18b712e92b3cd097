#include "internal/assets/png.h"

#include <png.h>

#include <string>
#include <vector>

namespace assets {
namespace {

uint32_t BigEndian(std::span<const uint8_t> bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]};
}

// What the header declares and how much compressed image data follows it.
struct Layout {
  int64_t Width = 0, Height = 0;
  int BitsPerPixel = 0;
  bool Interlaced = false;
  int64_t DataBytes = 0;  // of the IDAT chunks, as far as the file goes
};

// The chunks of a file whose signature and header libpng has accepted.
Layout ReadLayout(std::span<const uint8_t> bytes) {
  Layout layout;
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint64_t length = BigEndian(bytes.subspan(at));
    const std::span<const uint8_t> type = bytes.subspan(at + 4, 4);
    const size_t start = at + 8;
    const size_t end = static_cast<size_t>(std::min<uint64_t>(bytes.size(), start + length));
    auto is = [&](const char* name) { return std::equal(type.begin(), type.end(), name); };
    if (is("IHDR") && end - start >= 13) {
      layout.Width = BigEndian(bytes.subspan(start));
      layout.Height = BigEndian(bytes.subspan(start + 4));
      const int depth = bytes[start + 8];
      const int colourType = bytes[start + 9];
      const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
      layout.BitsPerPixel = depth * channels;
      layout.Interlaced = bytes[start + 12] != 0;
    } else if (is("IDAT")) {
      layout.DataBytes += static_cast<int64_t>(end - start);
    } else if (is("IEND")) {
      break;
    }
    at = end + 4;  // the CRC
  }
  return layout;
}

// The bytes that the compressed data unpacks into: every row of every pass
// with its filter byte.
int64_t RawBytes(const Layout& layout) {
  struct Pass {
    int64_t x, y, dx, dy;
  };
  static constexpr Pass Whole[] = {{0, 0, 1, 1}};
  static constexpr Pass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  int64_t total = 0;
  for (const Pass& pass : layout.Interlaced ? std::span<const Pass>(Adam7) : std::span<const Pass>(Whole)) {
    const int64_t w = (layout.Width - pass.x + pass.dx - 1) / pass.dx;
    const int64_t h = (layout.Height - pass.y + pass.dy - 1) / pass.dy;
    if (w > 0 && h > 0) total += h * (1 + (w * layout.BitsPerPixel + 7) / 8);
  }
  return total;
}

}  // namespace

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
  const Layout layout = ReadLayout(bytes);
  const int64_t raw = RawBytes(layout);
  // The zlib stream's own header and check, and the block headers, carry
  // no pixels: a little slack for them.
  const int64_t deliverable = (layout.DataBytes + 64) * MaxDeflateRatio;
  if (raw > deliverable) {
    png_image_free(&image);
    return base::Fail("png: image data too short: %d x %d needs %d bytes, its %d bytes of data hold at most %d",
                      layout.Width, layout.Height, raw, layout.DataBytes, deliverable);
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
