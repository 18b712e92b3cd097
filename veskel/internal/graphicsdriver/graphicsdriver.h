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

#include "base/error.h"
#include "veskel/internal/graphicsdriver/composite_mode.h"
#include "veskel/internal/graphicsdriver/draw_state.h"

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

// Direction of the window framebuffer's y axis: Upward means row 0 is the
// bottom row (OpenGL), Downward the top row (Direct3D 12).
enum class YDirection : int {
  Upward = 0,
  Downward = 1,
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
// A draw's bindings as the driver receives them; offsets and the source
// region in texture coordinates of source 0.
using Bindings = BindingsOf<ImageID, ShaderID>;

class Graphics {
 public:
  virtual ~Graphics() = default;

  // Prepares recording of this flush's uploads and draws.
  virtual base::Result<> Begin() = 0;
  // Draws `indexLen` indices from `indexOffset` of the lists last given to
  // SetVertices into `dstID`, writing only inside the state's destination
  // region, blended with its mode. Without a custom shader the built-in
  // shading samples source 0 with the state's filter and address inside its
  // source region, applies `colorM` and the vertex colour; otherwise the
  // custom shader runs with the preserved uniforms followed by the
  // bindings' uniforms. EvenOdd fills by the even-odd rule.
  virtual base::Result<> DrawTriangles(ImageID dstID, const Bindings& bindings, const DrawState& state,
                                       const ColorM& colorM, int indexLen, int indexOffset) = 0;
  // Finishes the flush; `present` is true when a draw of it targeted the
  // screen image.
  virtual base::Result<> End(bool present) = 0;
  virtual YDirection FramebufferYDirection() = 0;
  // Creates the device state, once, before any image exists.
  virtual base::Result<> Initialize() = 0;
  // The largest texture side.
  virtual int MaxImageSize() = 0;
  // True: the screen image is cleared before the game's image is drawn on it.
  virtual bool NeedsClearingScreen() = 0;
  // True: the window layer nudges the window after a resize so that the
  // system redraws it, and a forced frame update runs twice.
  virtual bool NeedsRedrawAfterResize() = 0;
  virtual bool NeedsRestoring() = 0;
  // True: the window layer makes the window with an OpenGL 2.1 context,
  // keeps it current, sets its swap interval and swaps its buffers.
  virtual bool NeedsWindowContext() = 0;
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

// One draw of a run (RunDrawer): its index count and its source region,
// in texture coordinates of source 0.
struct RunDraw {
  int IndexLen = 0;
  Region SrcRegion;
};

class RunDrawer {
 public:
  // Draws draws.size() consecutive index ranges from `indexOffset` (draw k
  // the draws[k].IndexLen indices after draw k - 1's), the pixels exactly
  // those of one DrawTriangles per draw with `state` and the draw's own
  // source region, in order; in fewer calls of the GPU where the driver
  // can. The command queue hands over this way the consecutive draws it
  // could not merge only because their source regions differ: built-in
  // shading, no even-odd fill, at least two draws.
  virtual base::Result<> DrawTrianglesRun(ImageID dstID, const Bindings& bindings, const DrawState& state,
                                          const ColorM& colorM, std::span<const RunDraw> draws,
                                          int indexOffset) = 0;

 protected:
  ~RunDrawer() = default;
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
