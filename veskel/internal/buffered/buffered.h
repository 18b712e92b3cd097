// Buffered images: the layer between the mipmaps and the texture atlas.
//
// Until the first BeginFrame no texture can exist, so every image
// operation before it is queued and run, in order, by the first
// BeginFrame (the caller's bytes and lists are copied). Partial pixel
// writes collect in a CPU copy with a 1-bit mask and reach the atlas as one
// upload when the image is next drawn onto, drawn from or read. Pixel reads
// are answered from a CPU copy of the whole image, read back once and kept
// until the image changes on the GPU.
//
//   auto image = buffered::NewImage(16, 16);
//   image->ReplacePixels(pixel, 3, 4, 1, 1);     // kept on the CPU
//   buffered::BeginFrame(driver);                 // runs what was queued
//   auto rgba = image->At(driver, 3, 4);          // no read-back needed
//
// An image is used by one thread at a time; operations of other threads
// while the first BeginFrame runs the queue wait until it has run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicsdriver/draw_state.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::atlas {
class Image;
class Shader;
}  // namespace veskel::atlas

namespace veskel::shaderir {
struct Program;
}

namespace veskel::buffered {

class Image;
class Shader;

using Bindings = graphicsdriver::BindingsOf<Image*, Shader*>;
using RGBA = std::array<uint8_t, 4>;

class Image : public std::enable_shared_from_this<Image> {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();

  int Width() const { return width_; }
  int Height() const { return height_; }

  void SetIndependent(bool independent);
  void SetVolatile(bool v);
  // Writes the rectangle (x, y, width, height) with `pix`, 4 x width x
  // height premultiplied RGBA bytes (another length stops the program).
  void ReplacePixels(std::span<const uint8_t> pix, int x, int y, int width, int height);
  // The pixel (x, y), or the read error. Before the first frame it stops
  // the program.
  base::Result<RGBA> At(graphicsdriver::Graphics& graphics, int x, int y);
  // Draws into this image, as the atlas's DrawTriangles (vertices are
  // rewritten in place). This image as a source stops the program.
  void DrawTriangles(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                     const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state);
  // DrawTriangles of one quad of `src` with QuadIndices (the atlas's
  // DrawQuad); before the first frame it is queued as DrawTriangles.
  void DrawQuad(Image& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                const graphicsdriver::DrawState& state);
  // DrawQuad of each quad in order: the same draws, the pending pixels
  // resolved once.
  void DrawQuads(Image& src, std::span<const graphicsdriver::Quad> quads, const affine::ColorMPtr& colorM,
                 const graphicsdriver::DrawState& state);
  // Drops the CPU copy and releases the image at the next BeginFrame.
  void MarkDisposed();
  base::Result<> DumpScreenshot(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg);

  // The atlas image below (null until the creating operation has run), for
  // tests and tools.
  atlas::Image* AtlasImage() const { return img_.get(); }

 private:
  friend std::shared_ptr<Image> NewImage(int width, int height);
  friend std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height);

  Image(int width, int height) : width_(width), height_(height) {}

  void replacePixelsNow(std::span<const uint8_t> pix, int x, int y, int width, int height);
  void drawTrianglesNow(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                        const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state);
  void markDisposedNow();
  void resolvePendingPixels(bool keepPendingPixels);
  void dropCopy();

  std::shared_ptr<atlas::Image> img_;
  int width_;
  int height_;
  // The CPU copy: empty for none; with a mask only the marked pixels are
  // meaningful (pending writes), without one it is the whole image.
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> mask_;
  bool needsToResolvePixels_ = false;
};

class Shader : public std::enable_shared_from_this<Shader> {
 public:
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  explicit Shader(std::shared_ptr<atlas::Shader> shader) : shader_(std::move(shader)) {}
  void MarkDisposed();
  atlas::Shader* AtlasShader() const { return shader_.get(); }

 private:
  std::shared_ptr<atlas::Shader> shader_;
};

std::shared_ptr<Image> NewImage(int width, int height);
// The window's framebuffer.
std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height);
std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> program);

// Another lock standing in for the atlas's frame lock while a frame is open
// (atlas::StandInForFrameLock).
void StandInForFrameLock();
void EndFrameLockStandIn();

// The atlas's BeginFrame, then (the first time) the queued operations.
base::Result<> BeginFrame(graphicsdriver::Graphics& graphics);
base::Result<> EndFrame(graphicsdriver::Graphics& graphics);

}  // namespace veskel::buffered
