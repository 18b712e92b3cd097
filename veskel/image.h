// Image: the one image type games and the runtime draw with. It holds no
// pixels itself but a handle on the engine's image layer and a rectangle,
// so a sub-image is a cheap view that shares its root's pixels and keeps
// its root's coordinates.
//
// Images are handed out as shared pointers and cannot be copied; the
// pixels are released by Dispose of the root, or once the root and all its
// sub-images are gone. Sizes and coordinates are in pixels.
//
//   auto sprite = veskel::NewImageFromImage(decoded);
//   veskel::DrawImageOptions op;
//   op.GeoM.Translate(10, 20);
//   screen->DrawImage(*sprite, &op);
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "veskel/colorm.h"
#include "veskel/geom.h"
#include "veskel/readable.h"

namespace veskel::mipmap {
class Mipmap;
}

namespace veskel::bridge {
struct MipmapAccess;
}

namespace veskel {

class Shader;
struct DrawRectShaderOptions;
struct DrawTrianglesShaderOptions;

// How source and destination combine (the driver's blend modes).
enum CompositeMode : int {
  CompositeModeSourceOver = 0,
  CompositeModeClear = 1,
  CompositeModeCopy = 2,
  CompositeModeDestination = 3,
  CompositeModeDestinationOver = 4,
  CompositeModeSourceIn = 5,
  CompositeModeDestinationIn = 6,
  CompositeModeSourceOut = 7,
  CompositeModeDestinationOut = 8,
  CompositeModeSourceAtop = 9,
  CompositeModeDestinationAtop = 10,
  CompositeModeXor = 11,
  CompositeModeLighter = 12,
  CompositeModeMultiply = 13,
};

enum Filter : int {
  FilterNearest = 0,
  FilterLinear = 1,
};

// Sampling outside the source's bounds in DrawTriangles.
enum Address : int {
  AddressUnsafe = 0,
  AddressClampToZero = 1,
  AddressRepeat = 2,
};

// The zero value is the default: identity transform and colours, source
// over, nearest.
struct DrawImageOptions {
  veskel::GeoM GeoM;
  veskel::ColorM ColorM;
  veskel::CompositeMode CompositeMode = CompositeModeSourceOver;
  veskel::Filter Filter = FilterNearest;
};

// A vertex of DrawTriangles: destination position, source position (in the
// source's root coordinates) and a colour scale (straight, 1 keeps the
// source's colour).
struct Vertex {
  float DstX = 0, DstY = 0;
  float SrcX = 0, SrcY = 0;
  float ColorR = 1, ColorG = 1, ColorB = 1, ColorA = 1;
};

// One draw of DrawImageCells: the part `Cell` of the source, cut at the
// source's bounds as SubImage cuts it, drawn with `Options`.
struct CellDraw {
  Rectangle Cell;
  DrawImageOptions Options;
};

struct DrawTrianglesOptions {
  veskel::ColorM ColorM;
  veskel::CompositeMode CompositeMode = CompositeModeSourceOver;
  veskel::Filter Filter = FilterNearest;
  // Anything but AddressUnsafe limits sampling to the source's bounds.
  veskel::Address Address = AddressUnsafe;
};

class Image final : public ReadableImage, public std::enable_shared_from_this<Image> {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // A root image still in use releases its pixels.
  ~Image() override;

  // Of the bounds; a disposed image stops the program.
  std::pair<int64_t, int64_t> Size() const;
  Rectangle Bounds() const override;
  // The pixel (x, y) in the root's coordinates, read back from the GPU;
  // transparent black outside the bounds, for a disposed image and on a read
  // error (which becomes the run's fatal error).
  RGBA At(int64_t x, int64_t y) const;
  RGBA64 ColorAt(int64_t x, int64_t y) const override;
  // 8-bit premultiplied RGBA, as At gives it; also for a disposed image.
  veskel::ColorModel ColorModel() const override { return ColorModelRGBA; }
  // Writes one pixel; nothing outside the bounds or when disposed.
  void Set(int64_t x, int64_t y, RGBA64 colour);
  // Paints all of the bounds, alpha included.
  void Fill(RGBA64 colour);
  void Clear();
  // Draws `src` onto this image: its local (0, 0)-(w, h) through the
  // options' GeoM, at this image's root coordinates (a sub-image as the
  // destination only limits where the draw writes).
  void DrawImage(const Image& src, const DrawImageOptions* options = nullptr);
  // Draws every entry in order as DrawImage(*src.SubImage(draw.Cell),
  // &draw.Options) would, with the same result; what each such draw checks
  // and looks up again is done once for a run of draws of one state.
  void DrawImageCells(const Image& src, std::span<const CellDraw> draws);
  // Draws triangles of `src`; `indices` index `vertices` three by three.
  void DrawTriangles(std::span<const Vertex> vertices, std::span<const uint16_t> indices, const Image& src,
                     const DrawTrianglesOptions* options = nullptr);
  // Draws the rectangle (0, 0)-(width, height) through the options' GeoM
  // with a custom shader (shader.h); image k of the options is sampled at
  // the same place of its own bounds as image 0.
  void DrawRectShader(int64_t width, int64_t height, const Shader& shader,
                      const DrawRectShaderOptions* options = nullptr);
  // Draws triangles with a custom shader; the vertices' colours reach the
  // shader as its colour argument.
  void DrawTrianglesShader(std::span<const Vertex> vertices, std::span<const uint16_t> indices, const Shader& shader,
                           const DrawTrianglesShaderOptions* options = nullptr);
  // A view of r within the bounds (empty: bounds (0, 0, 0, 0)); none for a
  // disposed image.
  std::shared_ptr<Image> SubImage(const Rectangle& r);
  // Replaces all pixels of the bounds with 4 x width x height premultiplied
  // RGBA bytes, row by row.
  void ReplacePixels(std::span<const uint8_t> pix);
  // Releases a root image's pixels; nothing for a sub-image or twice.
  void Dispose();
  // Also true for a sub-image whose root was disposed.
  bool IsDisposed() const;

 private:
  // The engine's frame code and tests reach the image layer through
  // veskel/internal/bridge.
  friend struct bridge::MipmapAccess;
  friend std::shared_ptr<Image> NewImage(int64_t width, int64_t height);
  friend std::shared_ptr<Image> NewImageFromImage(const ReadableImage& source);
  Image() = default;

  // The image layer below: the root's; none once the root is disposed. Read
  // and reset under the image layer's lock.
  mipmap::Mipmap* mipmap() const;

  // Root only; none once disposed.
  std::shared_ptr<mipmap::Mipmap> mipmap_;
  // Root only: set with the disposal, for IsDisposed without the lock.
  std::atomic<bool> disposed_{false};
  Rectangle bounds_;
  // A sub-image's root.
  std::shared_ptr<Image> original_;
};

// Image operations may come from any thread: each runs whole, one after
// another, in the order the threads reach it; between frames, those of
// threads other than the frame loop's wait for the next frame, holding
// nothing, so that a disposal never waits for them. Calls on one image from
// two threads at once are ordered, not merged: a pixel written as another
// thread disposes the image is written before the disposal or not at all.
//
// While a DrawBatch lives, the image operations of the thread that made it
// take the engine's lock once for all of them instead of once each.
// Meanwhile the image operations of other threads and the end of the frame
// wait for it, as for one long operation; it waits for the lock where a draw
// would. The thread must not end its frame while its batch lives. A batch
// inside another of the same thread changes nothing.
class DrawBatch {
 public:
  DrawBatch();
  ~DrawBatch();
  DrawBatch(const DrawBatch&) = delete;
  DrawBatch& operator=(const DrawBatch&) = delete;
};

// A transparent image; a width or height <= 0 stops the program.
std::shared_ptr<Image> NewImage(int64_t width, int64_t height);
// An image with a copy of the source's pixels.
std::shared_ptr<Image> NewImageFromImage(const ReadableImage& source);

// Set by the run loop when RunGame has returned; no image can be made
// afterwards.
void SetRunGameEnded(bool ended);

}  // namespace veskel
