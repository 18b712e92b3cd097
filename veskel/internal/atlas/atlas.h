// The texture atlas: decides in which GPU texture every engine image lives
// and translates each draw from image pixels into texture coordinates.
//
// Small images that are only read share square pages (textures of 1024 and
// up, packed by the packer); an image drawn onto, volatile, independent,
// too big for a page, or the screen gets a texture of its own. Every image
// but the screen lies inside a transparent border of one pixel. An image
// drawn onto leaves its page at once and comes back after serving as a
// source in 10 x 2^isolations frames. Disposal waits for the next
// BeginFrame.
//
// The frame lock is held from start-up to the first BeginFrame and from
// every EndFrame to the next BeginFrame; in between, DrawTriangles,
// ReplacePixels, Pixels and the dumps take it per call, from any thread,
// unless another lock stands in for it (StandInForFrameLock).
//
//   atlas::BeginFrame(driver);
//   auto sprite = atlas::NewImage(16, 16);
//   sprite->ReplacePixels(bytes, {});
//   screen->DrawTriangles({.Sources = {sprite.get()}}, vertices, indices, colorM, state);
//   atlas::EndFrame(driver);   // flushes to the driver
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicsdriver/draw_state.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/packing/packing.h"

namespace veskel::restorable {
class Image;
class Shader;
}  // namespace veskel::restorable

namespace veskel::shaderir {
struct Program;
}

namespace veskel::atlas {

class Image;
class Shader;
struct Backend;

// A draw's bindings at this layer: the offsets are those of sources 1 to 3
// inside their images, in pixels.
using Bindings = graphicsdriver::BindingsOf<Image*, Shader*>;

class Image : public std::enable_shared_from_this<Image> {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // An image that still has a texture queues its release for BeginFrame.
  ~Image();

  int Width() const { return width_; }
  int Height() const { return height_; }

  // While set, the image is not put onto a page; one already on a page
  // stays there until it is drawn onto.
  void SetIndependent(bool independent) { independent_ = independent; }
  // While set, the contents are not kept between frames and the image is
  // never on a page (setting it moves the image off its page).
  void SetVolatile(bool v);

  // Draws into this image. `vertices` (8 floats a vertex: destination
  // pixel, source pixel of source 0, colour scale) are rewritten in place
  // into texture coordinates. Source 0 is required without a shader.
  void DrawTriangles(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                     const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state);
  // DrawTriangles of one quad of `src` (graphicsdriver::Quad, pixels of
  // this image and of src), with QuadIndices: the same draw, its vertices
  // written once, already in texture coordinates.
  void DrawQuad(Image& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                const graphicsdriver::DrawState& state);
  // DrawQuad of each quad in order, the checks and offsets made once: the
  // same draws as one DrawQuad per quad.
  void DrawQuads(Image& src, std::span<const graphicsdriver::Quad> quads, const affine::ColorMPtr& colorM,
                 const graphicsdriver::DrawState& state);
  // Replaces every pixel: `pix` (4 x width x height bytes, premultiplied)
  // where `mask` (1 bit a pixel, empty for all) is set; empty `pix` clears
  // the image. The border stays transparent.
  void ReplacePixels(std::span<const uint8_t> pix, std::span<const uint8_t> mask);
  // All pixels, 4 x width x height bytes row by row (zeros for an image
  // that never got a texture), or the first read error.
  base::Result<std::vector<uint8_t>> Pixels(graphicsdriver::Graphics& graphics);
  // Queues the image's disposal for the next BeginFrame; never waits.
  void MarkDisposed();
  // The image without its border as a PNG file at `path`.
  base::Result<> DumpScreenshot(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg);

  // Where the image lives, for tests and tools: the bordered rectangle on
  // its page (none when it is not on one), and its texture (null before it
  // has one).
  std::optional<packing::Rect> PageRegion() const;
  restorable::Image* Texture() const;
  bool IsDisposed() const { return disposed_; }

 private:
  friend std::shared_ptr<Image> NewImage(int width, int height);
  friend std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height);
  friend class ImageOps;

  Image(int width, int height, bool screen) : width_(width), height_(height), screen_(screen) {}

  int width_;
  int height_;
  bool disposed_ = false;
  bool independent_ = false;
  bool volatile_ = false;
  bool screen_;
  std::shared_ptr<Backend> backend_;
  packing::Node* node_ = nullptr;
  int64_t usedAsSourceCount_ = 0;
  int64_t isolatedCount_ = 0;
  // Whether the image is in the state's set of images to put back, so a
  // draw asks the set only when it has to.
  bool toPutOnAtlas_ = false;
};

class Shader : public std::enable_shared_from_this<Shader> {
 public:
  // Queues the shader's disposal for the next BeginFrame.
  void MarkDisposed();
  // The graphics driver's refusal of the program once a flush has met it
  // (graphicscommand::Shader::DriverStatus); success otherwise.
  base::Result<> DriverStatus() const;

 private:
  friend std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir);
  friend class ImageOps;
  explicit Shader(std::shared_ptr<restorable::Shader> shader) : shader_(std::move(shader)) {}

  std::shared_ptr<restorable::Shader> shader_;
};

// A new image with no texture yet.
std::shared_ptr<Image> NewImage(int width, int height);
// The window's framebuffer: no border, never on a page.
std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height);
// A custom shader made from the compiled program at the next flush.
std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir);

// Opens a frame: initialises the driver at the first, then runs the queued
// disposals and puts images back onto pages. Releases the frame lock on
// every way out, errors included.
base::Result<> BeginFrame(graphicsdriver::Graphics& graphics);
// Closes the frame: takes the frame lock and keeps it, then flushes the
// command queue to the driver.
base::Result<> EndFrame(graphicsdriver::Graphics& graphics);
// Every texture of the layers below as a PNG file in `dir`.
base::Result<> DumpImages(graphicsdriver::Graphics& graphics, const std::string& dir);

// A page as tests and tools see it: its side and the area its images take
// (borders included).
struct PageInfo {
  int Side = 0;
  int64_t UsedArea = 0;
};
// The pages in order of creation.
std::vector<PageInfo> Pages();
// Waits until `n` threads wait at the frame lock (for tests).
void AwaitFrameLockWaiters(int n);

// For the image layer above, whose own lock keeps every user of the atlas
// to one thread at a time while a frame is open: from StandInForFrameLock
// to EndFrameLockStandIn, operations do not take the frame lock one by one,
// that lock standing in for it. Only while a frame is open; ending the
// frame before the stand-in ends stops the program, and so does ending a
// stand-in that was not begun.
void StandInForFrameLock();
void EndFrameLockStandIn();

}  // namespace veskel::atlas
