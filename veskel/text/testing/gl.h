// Test support of the text packages (not product code): reference pictures
// as PNG files. The window and frames are veskel/glframe's.
//
//   veskel::glframe::AddEnvironment();
//   veskel::glframe::Frame frame;   // a frame for this scope
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "veskel/image.h"

namespace veskel::text::testing {

// The image's pixels (straight from the GPU) written as an 8-bit RGBA PNG;
// an error text, or "" on success.
std::string WritePNG(const Image& image, const std::string& path);
// The pixels of a PNG as 8-bit premultiplied RGBA rows, or none with an
// error text.
struct PNGPixels {
  int64_t Width = 0;
  int64_t Height = 0;
  std::vector<uint8_t> Pix;
  std::string Error;
};
PNGPixels ReadPNG(const std::string& path);
// The image's pixels as 8-bit premultiplied RGBA rows.
std::vector<uint8_t> Pixels(const Image& image);

}  // namespace veskel::text::testing
