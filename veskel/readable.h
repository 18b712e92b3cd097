// Readable images: anything with bounds, a colour per pixel and a colour
// model, such as a decoded PNG, which NewImageFromImage copies into an
// engine Image, or an engine Image, which a PNG encoder reads (share images,
// screenshots). Two layouts that decoders produce are read directly: 8-bit
// premultiplied RGBA and paletted; any other kind is read pixel by pixel.
//
//   veskel::RGBAImage img(veskel::Rectangle{0, 0, 2, 2});
//   img.Pix[0] = 255;  img.Pix[3] = 255;   // the top-left pixel is red
//   auto image = veskel::NewImageFromImage(img);
#pragma once

#include <cstdint>
#include <vector>

#include "veskel/color.h"

namespace veskel {

// Min is inside, Max outside: (MinX, MinY) to (MaxX, MaxY).
struct Rectangle {
  int64_t MinX = 0;
  int64_t MinY = 0;
  int64_t MaxX = 0;
  int64_t MaxY = 0;

  int64_t Dx() const { return MaxX - MinX; }
  int64_t Dy() const { return MaxY - MinY; }
  bool Empty() const { return MinX >= MaxX || MinY >= MaxY; }
  bool Contains(int64_t x, int64_t y) const { return MinX <= x && x < MaxX && MinY <= y && y < MaxY; }
  // The common part; (0, 0, 0, 0) when there is none.
  Rectangle Intersect(const Rectangle& o) const;
  bool operator==(const Rectangle&) const = default;
};

// Four alpha-premultiplied 8-bit components.
struct RGBA {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;
  bool operator==(const RGBA&) const = default;
};

// What the pixels of a readable image hold, so that a reader such as a PNG
// encoder takes them at their own precision: 8-bit components are written
// with 8 bits, palette entries as a palette.
enum ColorModel : int {
  // 16-bit premultiplied components, as ColorAt gives them.
  ColorModelRGBA64 = 0,
  // 8-bit premultiplied components.
  ColorModelRGBA = 1,
  // Entries of a palette.
  ColorModelPaletted = 2,
};

class ReadableImage {
 public:
  virtual ~ReadableImage() = default;
  virtual Rectangle Bounds() const = 0;
  // The premultiplied colour of the pixel (x, y) of Bounds(); transparent
  // outside it.
  virtual RGBA64 ColorAt(int64_t x, int64_t y) const = 0;
  // ColorModelRGBA64 unless the image holds less.
  virtual veskel::ColorModel ColorModel() const { return ColorModelRGBA64; }
};

// Pixel (x, y) is at Pix[(y - MinY) * Stride + (x - MinX) * 4], red, green,
// blue, alpha, premultiplied. A view into a larger picture has a longer
// Stride or array.
class RGBAImage final : public ReadableImage {
 public:
  // A transparent image of r's size with rows of 4 x width bytes.
  explicit RGBAImage(const Rectangle& r);
  RGBAImage(std::vector<uint8_t> pix, int64_t stride, const Rectangle& r)
      : Pix(std::move(pix)), Stride(stride), Rect(r) {}
  Rectangle Bounds() const override { return Rect; }
  RGBA64 ColorAt(int64_t x, int64_t y) const override;
  veskel::ColorModel ColorModel() const override { return ColorModelRGBA; }

  std::vector<uint8_t> Pix;
  int64_t Stride = 0;
  Rectangle Rect;
};

// Pixel (x, y) is Palette[Pix[(y - MinY) * Stride + (x - MinX)]]; an index
// beyond the palette reads as transparent black.
class PalettedImage final : public ReadableImage {
 public:
  PalettedImage(std::vector<uint8_t> pix, int64_t stride, const Rectangle& r, std::vector<RGBA64> palette)
      : Pix(std::move(pix)), Stride(stride), Rect(r), Palette(std::move(palette)) {}
  Rectangle Bounds() const override { return Rect; }
  RGBA64 ColorAt(int64_t x, int64_t y) const override;
  veskel::ColorModel ColorModel() const override { return ColorModelPaletted; }

  std::vector<uint8_t> Pix;
  int64_t Stride = 0;
  Rectangle Rect;
  std::vector<RGBA64> Palette;
};

}  // namespace veskel
