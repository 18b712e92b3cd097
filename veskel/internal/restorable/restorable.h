// Restorable images: the layer between the texture atlas and the command
// queue. Each image wraps one GPU-side image of the queue and can keep what
// rebuilds its texture when the device loses it: the pixels known of it,
// the draws made into it since, and a stale flag (neither describes it).
//
// That record is kept only when the driver answers NeedsRestoring true,
// which no driver of this program does. With restoring off every call is
// forwarded to the queue, written images are marked stale, At is served
// from a whole-image read-back kept until the next write, new images are
// cleared by a draw, Extend copies, and ResolveStaleImages flushes the
// queue at every frame's end.
//
//   auto page = restorable::NewImage(1024, 1024);
//   page->ReplacePixels(bytes, {}, 1, 1, 16, 16);
//   auto [rgba, err] = page->At(driver, 5, 5);   // one flush and read-back
//
// No lock: the atlas serialises every call under its frame lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/draw_state.h"
#include "veskel/internal/restorable/pixels.h"

namespace veskel::restorable {

class Image;
class Shader;

// A draw's bindings at this layer: offsets and the source region in pixels
// of source 0's texture, as the command queue takes them.
using Bindings = graphicsdriver::BindingsOf<Image*, Shader*>;

// Most draws kept in an image's history; one more makes the image stale.
inline constexpr int MaxDrawTrianglesHistoryCount = 1024;

class Image {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // A live image is disposed when its last reference goes.
  ~Image();

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsScreen() const { return screen_; }
  bool IsVolatile() const { return volatile_; }
  // Neither the known pixels nor the history describe the image.
  bool IsStale() const { return stale_; }
  bool IsDisposed() const { return image_ == nullptr; }

  // A new image of the larger size holding this image's whole texture at
  // the same place; this image is disposed. A smaller side is fatal.
  std::shared_ptr<Image> Extend(int width, int height);
  void SetVolatile(bool v);
  // Writes the rectangle: `pixels` (4 bytes a pixel) where `mask` (1 bit a
  // pixel, empty for all) is set; empty `pixels` clear it to transparent.
  // The bytes are referenced until the command queue's next flush.
  void ReplacePixels(std::span<const uint8_t> pixels, std::span<const uint8_t> mask, int x, int y, int width,
                     int height);
  void ClearPixels(int x, int y, int width, int height) { ReplacePixels({}, {}, x, y, width, height); }
  // Draws into this image; without a shader only source 0 is passed on.
  void DrawTriangles(const Bindings& bindings, std::span<const float> vertices, std::span<const uint16_t> indices,
                     const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state);
  // DrawTriangles of `src` with QuadIndices once per quad of `vertices` (32
  // floats each), in order, as one call per quad would record and draw.
  void DrawQuads(Image& src, std::span<const float> vertices, const affine::ColorMPtr& colorM,
                 const graphicsdriver::DrawState& state);
  // The pixel at (x, y), transparent outside the image. The first read
  // after a write flushes the queue and reads the whole image back.
  base::Result<RGBA> At(graphicsdriver::Graphics& graphics, int x, int y);
  void Dispose();
  std::pair<int, int> InternalSize() { return image_->InternalSize(); }
  base::Result<> Dump(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg,
                      const graphicscommand::Rectangle& rect);

 private:
  friend class Registry;
  friend std::shared_ptr<Image> NewImage(int width, int height);
  friend std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height);
  friend std::shared_ptr<Image> NewEmptyImage();
  friend void ClearImage(graphicscommand::Image& image);

  // One draw as recorded for rebuilding, with copies of its lists.
  struct DrawRecord {
    std::array<Image*, graphicsdriver::ShaderImageNum> sources{};
    graphicsdriver::SourceOffsets offsets{};
    Shader* shader = nullptr;
    std::vector<std::vector<float>> uniforms;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    affine::ColorMPtr colorM;
    graphicsdriver::DrawState state;
  };

  Image(std::shared_ptr<graphicscommand::Image> image, int width, int height, bool screen, bool priority);

  void makeStale();
  bool dependsOn(const Image* src) const;
  bool dependsOnShader(const Shader* shader) const;
  bool hasDependency(const std::vector<Image*>& remaining) const;
  void appendDrawRecord(const Bindings& bindings, std::span<const float> vertices,
                        std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                        const graphicsdriver::DrawState& state);
  // The whole image read back into the known pixels; history emptied.
  base::Result<> readPixelsFromGPU(graphicsdriver::Graphics& graphics);
  // Makes a new GPU-side image and puts the known pixels and the history
  // into it (restoring on).
  base::Result<> restore(graphicsdriver::Graphics& graphics);

  std::shared_ptr<graphicscommand::Image> image_;
  int width_;
  int height_;
  PixelsRecords basePixels_;
  std::vector<DrawRecord> drawTrianglesHistory_;
  bool stale_ = false;
  bool volatile_ = false;
  bool screen_;
  bool priority_;
  // The rebuilding round that last gave the image a new GPU-side image.
  uint64_t restoredGeneration_ = 0;
};

class Shader {
 public:
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  ~Shader();

  void Dispose();
  graphicscommand::Shader* GPUShader() const { return shader_.get(); }

 private:
  friend class Registry;
  friend std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir);
  Shader(std::shared_ptr<graphicscommand::Shader> shader, std::shared_ptr<const shaderir::Program> ir);

  std::shared_ptr<graphicscommand::Shader> shader_;
  std::shared_ptr<const shaderir::Program> ir_;
};

// A new image of that size, cleared to transparent. Fatal before
// InitializeGraphicsDriverState.
std::shared_ptr<Image> NewImage(int width, int height);
// The window's framebuffer, of exactly that size.
std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height);
std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir);

// Initialises the driver and takes its NeedsRestoring answer; once, at the
// first frame's start.
base::Result<> InitializeGraphicsDriverState(graphicsdriver::Graphics& graphics);
int MaxImageSize(graphicsdriver::Graphics& graphics);
// Whether the layer keeps what rebuilds images (false with these drivers).
bool NeedsRestoring();
// At every frame's end: flushes the queue; with restoring on, reads stale
// images back so that they can be rebuilt.
base::Result<> ResolveStaleImages(graphicsdriver::Graphics& graphics);
// At every frame's start: with restoring on, rebuilds every image when the
// device lost its textures.
base::Result<> RestoreIfNeeded(graphicsdriver::Graphics& graphics);
// Every live image as a PNG file in `dir` (named by the image's number).
base::Result<> DumpImages(graphicsdriver::Graphics& graphics, const std::string& dir);

}  // namespace veskel::restorable
