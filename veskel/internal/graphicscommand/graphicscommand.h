// The graphics command queue: the lowest engine layer above the driver.
//
// Every GPU-side operation of the image stack (make or dispose an image or a
// shader, upload pixels, draw triangles, read pixels) is recorded as a
// command and executed in order, in batches, on the rendering thread when
// the queue is flushed: at every frame's end and whenever pixels are read
// back. Consecutive draws with equal state merge into one driver draw call.
// Pixel uploads wait with their image until it is next drawn from, drawn
// into or read, and then go as one command; the next flush sends those of
// every image that has not been used by then, so no upload outlives it.
//
//   auto dst = graphicscommand::NewImage(64, 64);
//   dst->DrawTriangles({.Sources = {src.get()}}, vertices, indices, affine::Identity(),
//                      {.Mode = graphicsdriver::CompositeModeCopy, .DstRegion = ..., .SrcRegion = ...});
//   if (auto err = graphicscommand::FlushCommands(driver); !err) return err;
//
// The queue, images and shaders have no lock: callers use them from one
// thread at a time (the atlas holds its lock around them).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "veskel/internal/affine/colorm.h"
#include "base/error.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::thread {
class Thread;
}

namespace veskel::graphicscommand {

class Image;
class Shader;

// A draw's bindings at this layer; offsets and the source region in pixels
// of source 0's texture.
using Bindings = graphicsdriver::BindingsOf<Image*, Shader*>;

// An integer rectangle of pixels: Min inclusive, Max exclusive.
struct Rectangle {
  int MinX = 0;
  int MinY = 0;
  int MaxX = 0;
  int MaxY = 0;
};

// The GPU-side image. It exists for its owner at once; its driver image is
// made by the flush that runs its new-image command. Commands hold the
// record, so creating, drawing and disposing in one frame is fine.
class Image : public std::enable_shared_from_this<Image> {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsScreen() const { return screen_; }
  // The package-wide number of this image, for descriptions and dumps.
  int ID() const { return id_; }
  // The driver image; null before the new-image command ran, after it
  // failed, and after the image was disposed.
  graphicsdriver::Image* DriverImage() const { return image_; }

  // The texture's size: the exact size for the screen, otherwise each side
  // rounded by InternalImageSize (computed once).
  std::pair<int, int> InternalSize();

  // Draws into this image. Without a shader only source 0 is used and must
  // be present. The vertices (source positions in pixels of source 0's
  // texture divided by its size), indices and uniforms are copied. More than
  // IndicesNum indices is fatal, as is the screen image as a source.
  void DrawTriangles(const Bindings& bindings, std::span<const float> vertices, std::span<const uint16_t> indices,
                     const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state);
  // DrawTriangles of `src` with QuadIndices once per quad of `vertices` (32
  // floats each), in order: the same commands as one call per quad.
  void DrawQuads(Image& src, std::span<const float> vertices, const affine::ColorMPtr& colorM,
                 const graphicsdriver::DrawState& state);

  // Buffers one rectangle upload (mask: see ReplacePixelsArgs). The bytes
  // are referenced: they stay unchanged until the upload has run, which is
  // at the next flush at the latest.
  void ReplacePixels(std::span<const uint8_t> pixels, std::span<const uint8_t> mask, int x, int y, int width,
                     int height);

  // Flushes the queue and reads the image's width * height RGBA pixels into
  // `buf`, which holds at least that many bytes.
  base::Result<> ReadPixels(graphicsdriver::Graphics& graphics, std::span<uint8_t> buf);

  // Whether the driver lost the texture's contents; fatal for the screen.
  bool IsInvalidated() const;

  // Queues the driver image's disposal; buffered uploads are dropped.
  void Dispose();

  // Writes the part `rect` of the image (cut to the image) as a PNG file
  // at `path`, where every "*" becomes the image's id; with `blackbg` every
  // pixel is written opaque. The screen image is not dumped. Reads the
  // pixels back, so it flushes the queue.
  base::Result<> Dump(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg,
                      const Rectangle& rect);

 private:
  friend std::shared_ptr<Image> NewImage(int width, int height);
  friend std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height);
  friend class NewImageCommand;
  friend class DisposeImageCommand;
  friend class CommandQueue;

  Image(int width, int height, bool screen);
  // Queues the buffered uploads as one replace-pixels command.
  void resolveBufferedReplacePixels();

  graphicsdriver::Image* image_ = nullptr;
  int width_;
  int height_;
  int internalWidth_ = 0;
  int internalHeight_ = 0;
  bool screen_;
  int id_;
  std::vector<graphicsdriver::ReplacePixelsArgs> bufferedRP_;
  // Listed with the queue's images whose uploads the next flush sends.
  bool awaitsFlush_ = false;
};

// The GPU-side custom shader; its driver shader is made at the next flush.
class Shader : public std::enable_shared_from_this<Shader> {
 public:
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Null before the new-shader command ran, after it failed, and after the
  // shader was disposed.
  graphicsdriver::Shader* DriverShader() const { return shader_; }
  // The driver's refusal of the program, once the new-shader command ran
  // and the driver could not make the shader (its compiler refused the
  // text the driver wrote); success before and otherwise. Draws with a
  // refused shader draw nothing. Read by the thread that ends the frames
  // or by any other after the flush.
  base::Result<> DriverStatus() const;

  // Queues the driver shader's disposal.
  void Dispose();

 private:
  friend std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir);
  friend class NewShaderCommand;
  friend class DisposeShaderCommand;

  Shader() = default;

  graphicsdriver::Shader* shader_ = nullptr;
  // Set on the rendering thread before `refused_` is.
  std::string refusal_;
  std::atomic<bool> refused_{false};
};

// A new image of that size; its driver image is made at the next flush.
std::shared_ptr<Image> NewImage(int width, int height);
// The window's framebuffer as an image of exactly that size.
std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height);
// A shader for the compiled program, made at the next flush.
std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir);

// Runs every queued command on the driver, on the rendering thread. A
// driver error ends the flush at once and the commands stay queued.
base::Result<> FlushCommands(graphicsdriver::Graphics& graphics);
// The driver's largest texture side, asked on the rendering thread.
int MaxImageSize(graphicsdriver::Graphics& graphics);
// The driver's Initialize, on the rendering thread; once, before any image.
base::Result<> InitializeGraphicsDriverState(graphicsdriver::Graphics& graphics);
// The driver's optional Reset, on the rendering thread.
base::Result<> ResetGraphicsDriverState(graphicsdriver::Graphics& graphics);

// The thread that runs every driver call (the window layer's main-thread
// call queue). Without one, driver calls run on the calling thread.
void SetRenderingThread(std::shared_ptr<thread::Thread> thread);
// Whether the last FlushCommands failed, asked on the rendering thread: a
// present that rides with a frame's closing flush is left out after a
// failed one.
bool LastFlushFailed();

}  // namespace veskel::graphicscommand
