// Image::Dump: the image's pixels as a PNG file, for debugging and
// screenshots.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "veskel/internal/graphicscommand/commands.h"
#include "veskel/internal/graphicscommand/state.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"

namespace veskel::graphicscommand {
namespace {

std::string ReplaceAsterisks(const std::string& path, int id) {
  const std::string text = std::to_string(id);
  std::string out;
  for (char c : path) {
    if (c == '*') {
      out += text;
    } else {
      out += c;
    }
  }
  return out;
}

// PNG stores straight alpha; the image's bytes are premultiplied.
void Unpremultiply(std::span<uint8_t> pixels) {
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const uint32_t a = pixels[i + 3];
    if (a == 0 || a == 255) continue;
    for (size_t c = 0; c < 3; c++) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * 0xffffu / a) >> 8);
  }
}

// The PNG file `name` of the rectangle (x, y, width, height) of `pixels`,
// whose rows are `stride` pixels long.
base::Result<std::vector<uint8_t>> EncodePNG(const std::string& name, std::span<const uint8_t> pixels, int stride,
                                            int x, int y, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = out.size();
  const uint8_t* first = pixels.data() + (static_cast<size_t>(y) * stride + x) * 4;
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, first, stride * 4, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return base::Fail("graphicscommand: cannot encode %s as PNG: %s", name, message);
  }
  out.resize(size);
  return out;
}

}  // namespace

base::Result<> Image::Dump(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg,
                           const Rectangle& rect) {
  if (screen_) return {};
  const std::string name = ReplaceAsterisks(path, id_);
  // The name is UTF-8; the path converts it for the platform's file API.
  const std::filesystem::path file(std::u8string(name.begin(), name.end()));
  std::ofstream out(file, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out) return base::Fail("graphicscommand: cannot create %s: %s", name, std::strerror(errno));

  // The read-back command shares the buffer: after a failed flush it stays
  // queued and may still write into it.
  auto buffer = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width_) * height_ * 4);
  std::vector<uint8_t>& pixels = *buffer;
  resolveBufferedReplacePixels();
  CurrentState().Queue.Enqueue(std::make_unique<PixelsCommand>(pixels, shared_from_this(), buffer));
  if (auto err = FlushCommands(graphics); !err) return err;
  if (blackbg) {
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  } else {
    Unpremultiply(pixels);
  }

  // The part of the rectangle that lies inside the image.
  const int x0 = std::clamp(rect.MinX, 0, width_), y0 = std::clamp(rect.MinY, 0, height_);
  const int x1 = std::clamp(rect.MaxX, x0, width_), y1 = std::clamp(rect.MaxY, y0, height_);
  auto png = EncodePNG(name, pixels, width_, x0, y0, x1 - x0, y1 - y0);
  if (!png) return std::unexpected(png.error());

  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  out.close();
  if (!out) return base::Fail("graphicscommand: cannot write %s: %s", name, std::strerror(errno));
  return {};
}

}  // namespace veskel::graphicscommand
