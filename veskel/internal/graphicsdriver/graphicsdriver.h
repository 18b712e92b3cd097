// The contract between the engine's image layers and a graphics driver
// (Direct3D 12 or OpenGL), with the records and constants that cross it.
//
// The command queue is the only caller of the drawing and resource
// operations, always on the rendering thread: per flush it calls Begin, then
// per batch SetVertices and the batch's uploads, reads and DrawTriangles, and
// finally End. The window layer calls the flag queries and window setters.
//
// A driver owns the images and shaders it makes: NewImage hands out a
// pointer that stays valid until Dispose is called on it (the driver may
// hold the release back until its GPU work is done); the caller calls
// Dispose once and then forgets the pointer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"
#include "veskel/internal/graphicsdriver/composite_mode.h"

namespace veskel::shaderir {
struct Program;
}

namespace veskel::graphicsdriver {

// Floats per vertex: destination x, y; source x, y (texture coordinates of
// source 0 below the atlas); colour scale r, g, b, a.
inline constexpr int VertexFloatNum = 8;
// Most indices in one draw and in one batch; indices are 16-bit, so a batch
// also holds at most this many vertices.
inline constexpr int IndicesNum = 65535;
// Most vertex floats in one batch.
inline constexpr int MaxVertexFloatsPerBatch = IndicesNum * VertexFloatNum;
// Source images of one draw.
inline constexpr int ShaderImageNum = 4;

// Uniforms that the engine fills in front of a custom shader's own, and
// their positions.
inline constexpr int PreservedUniformVariablesNum = 8;
inline constexpr int TextureDestinationSizeUniformVariableIndex = 0;
inline constexpr int TextureSourceSizesUniformVariableIndex = 1;
inline constexpr int TextureDestinationRegionOriginUniformVariableIndex = 2;
inline constexpr int TextureDestinationRegionSizeUniformVariableIndex = 3;
inline constexpr int TextureSourceOffsetsUniformVariableIndex = 4;
inline constexpr int TextureSourceRegionOriginUniformVariableIndex = 5;
inline constexpr int TextureSourceRegionSizeUniformVariableIndex = 6;
inline constexpr int ProjectionMatrixUniformVariableIndex = 7;

// A driver's handle of one texture; drivers never hand out 0.
using ImageID = int;
inline constexpr ImageID InvalidImageID = 0;
// A driver's handle of one custom shader; 0 means the built-in shading.
using ShaderID = int;
inline constexpr ShaderID InvalidShaderID = 0;

// Sampling of the source. FilterScreen serves only the final copy of the
// game's image onto the screen.
enum Filter : int {
  FilterNearest = 0,
  FilterLinear = 1,
  FilterScreen = 2,
};

// Sampling outside the source region: no check, transparent black, or
// wrapping around inside the region.
enum Address : int {
  AddressUnsafe = 0,
  AddressClampToZero = 1,
  AddressRepeat = 2,
};

// Direction of the window framebuffer's y axis: Upward means row 0 is the
// bottom row (OpenGL), Downward the top row (Direct3D 12).
enum class YDirection : int {
  Upward = 0,
  Downward = 1,
};

// A rectangle in float32. A draw's destination region is in pixels of the
// destination texture and limits where it writes; its source region is in
// texture coordinates of source 0 and bounds the sampling.
struct Region {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;
};

// One rectangle of a texture upload. The bytes are referenced, not copied:
// they stay unchanged until the upload has run.
struct ReplacePixelsArgs {
  // RGBA, 4 bytes a pixel, row after row, premultiplied.
  std::span<const uint8_t> Pixels;
  // 1 bit a pixel of the rectangle, pixel k = row * Width + column at bit
  // k % 8 of byte k / 8; a clear bit keeps the texture's pixel. Empty: every
  // pixel is written. Drivers never receive a mask.
  std::span<const uint8_t> Mask;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// What a driver sees of the engine's colour matrix (a 4 x 4 body and a
// translation column acting on straight colour).
class ColorM {
 public:
  // Row i, column j; column 4 is the translation.
  virtual float At(int i, int j) const = 0;
  // The body column by column (row i, column j at j * 4 + i) and the
  // translation.
  virtual void Elements(std::span<float, 16> body, std::span<float, 4> translate) const = 0;
  virtual bool IsIdentity() const = 0;

 protected:
  ~ColorM() = default;
};

class Image {
 public:
  virtual ~Image() = default;
  // Releases the texture; the pointer is not used afterwards.
  virtual void Dispose() = 0;
  virtual ImageID ID() const = 0;
  // Whether the texture's contents were lost.
  virtual bool IsInvalidated() = 0;
  // The image's pixels (its width x height, not the texture's), RGBA, row
  // after row, into `buf`, which holds at least width * height * 4 bytes.
  virtual base::Result<> ReadPixels(std::span<uint8_t> buf) = 0;
  // Uploads the rectangles in order; none of them has a mask.
  virtual base::Result<> ReplacePixels(std::span<const ReplacePixelsArgs> args) = 0;
};

class Shader {
 public:
  virtual ~Shader() = default;
  virtual void Dispose() = 0;
  virtual ShaderID ID() const = 0;
};

using ImageIDs = std::array<ImageID, ShaderImageNum>;
// Positions of sources 1 to 3 relative to source 0, in texture coordinates
// of source 0.
using SourceOffsets = std::array<std::array<float, 2>, ShaderImageNum - 1>;
// One list of floats per uniform of a custom shader, the preserved ones
// excluded.
using Uniforms = std::span<const std::vector<float>>;

class Graphics {
 public:
  virtual ~Graphics() = default;

  // Prepares recording of this flush's uploads and draws.
  virtual base::Result<> Begin() = 0;
  // Draws `indexLen` indices from `indexOffset` of the lists last given to
  // SetVertices into `dstID`, writing only inside `dstRegion`, blended with
  // `mode`. With InvalidShaderID the built-in shading samples source 0 with
  // `filter` and `address` inside `srcRegion`, applies `colorM` and the
  // vertex colour; otherwise the custom shader runs with the preserved
  // uniforms followed by `uniforms`. `evenOdd` fills by the even-odd rule.
  virtual base::Result<> DrawTriangles(ImageID dstID, const ImageIDs& srcIDs, const SourceOffsets& offsets,
                                       ShaderID shaderID, int indexLen, int indexOffset, CompositeMode mode,
                                       const ColorM& colorM, Filter filter, Address address,
                                       const Region& dstRegion, const Region& srcRegion, Uniforms uniforms,
                                       bool evenOdd) = 0;
  // Finishes the flush; `present` is true when a draw of it targeted the
  // screen image.
  virtual base::Result<> End(bool present) = 0;
  virtual YDirection FramebufferYDirection() = 0;
  // Creates the device state, once, before any image exists.
  virtual base::Result<> Initialize() = 0;
  virtual bool IsDirectX() = 0;
  virtual bool IsGL() = 0;
  // The largest texture side.
  virtual int MaxImageSize() = 0;
  // True: the screen image is cleared before the game's image is drawn on it.
  virtual bool NeedsClearingScreen() = 0;
  virtual bool NeedsRestoring() = 0;
  // A texture for an image of that size; the texture's sides follow
  // InternalImageSize.
  virtual base::Result<Image*> NewImage(int width, int height) = 0;
  // The window's framebuffer, of exactly that size.
  virtual base::Result<Image*> NewScreenFramebufferImage(int width, int height) = 0;
  virtual base::Result<Shader*> NewShader(std::shared_ptr<const shaderir::Program> program) = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual void SetTransparent(bool transparent) = 0;
  // Replaces the vertex and index lists that the next draws index into
  // (at most MaxVertexFloatsPerBatch floats and IndicesNum indices).
  virtual base::Result<> SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) = 0;
  virtual void SetVsyncEnabled(bool enabled) = 0;
};

// Optional operations a driver may add; callers find them with
// dynamic_cast.
class WindowSetter {
 public:
  // The native window handle, before the screen image is made.
  virtual void SetWindow(uintptr_t window) = 0;

 protected:
  ~WindowSetter() = default;
};

class Resetter {
 public:
  // Rebuilds the driver's state; may return GraphicsNotReady().
  virtual base::Result<> Reset() = 0;

 protected:
  ~Resetter() = default;
};

// "graphics not ready": a Reset that cannot rebuild the device yet.
const base::Error& GraphicsNotReady();

// The largest power of two an int holds: the largest texture side there is.
inline constexpr int kMaxInternalImageSize = 1 << 30;

// The texture side for an image side: at least 16, else the smallest power
// of two not below it (17 -> 32, 1024 -> 1024). A side of 0 or less, or
// above kMaxInternalImageSize, is fatal.
int InternalImageSize(int x);

}  // namespace veskel::graphicsdriver
