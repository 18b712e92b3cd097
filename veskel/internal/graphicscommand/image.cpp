/*
 * Turns operations on images and shaders into commands on the current state's queue; FlushCommands
 * then hands the queued work to a driver. Pixel uploads take a longer path: they gather in the
 * image itself and become one command when a draw or a read needs them. Creation returns a shared
 * handle at once, with the driver's object still to be made by a queued command. Size queries,
 * initialization and reset bypass the queue and run on the rendering thread while the caller
 * waits.
 */
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/commands.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicscommand/rendering_thread.h"
#include "veskel/internal/graphicscommand/state.h"

namespace veskel::graphicscommand {
namespace {

// Numbers of images, from 1 up.
std::atomic<int> nextID{1};

void CheckSource(const Image& src) {
  if (src.IsScreen()) base::Fatal("graphicscommand: the screen image cannot be the rendering source");
}

}  // namespace

// fetch_add returns the value before the increment, so the first image gets id 1 and images made
// at the same time on different threads still get distinct ids.
Image::Image(int width, int height, bool screen)
    : width_(width), height_(height), screen_(screen), id_(nextID.fetch_add(1)) {}

// A screen image keeps its exact size. For others the size comes from InternalImageSize on the
// first call and is cached, with 0 in a field meaning not computed yet.
std::pair<int, int> Image::InternalSize() {
  if (screen_) return {width_, height_};
  if (internalWidth_ == 0) internalWidth_ = graphicsdriver::InternalImageSize(width_);
  if (internalHeight_ == 0) internalHeight_ = graphicsdriver::InternalImageSize(height_);
  return {internalWidth_, internalHeight_};
}

// The order matters: uploads buffered in the sources and in this image go into the queue first,
// then the draw. An upload still buffered at that point would land behind the draw, which would
// then sample or cover stale pixels.
void Image::DrawTriangles(const Bindings& bindings, std::span<const float> vertices, std::span<const uint16_t> indices,
                          const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state) {
  // With a shader any source slot may be null and is skipped; without one only slot 0 is looked
  // at, and it must be set.
  if (bindings.Shader) {
    for (Image* src : bindings.Sources) {
      if (!src) continue;
      CheckSource(*src);
      src->resolveBufferedReplacePixels();
    }
  } else {
    Image* src = bindings.Sources[0];
    if (!src) base::Fatal("graphicscommand: a draw without a shader needs source 0");
    CheckSource(*src);
    src->resolveBufferedReplacePixels();
  }
  // The destination's own uploads come before the draw too; queued later, they would overwrite
  // what it drew.
  resolveBufferedReplacePixels();
  CurrentState().Queue.EnqueueDrawTrianglesCommand(this, bindings, vertices, indices, colorM, state);
}

void Image::DrawQuads(Image& src, std::span<const float> vertices, const affine::ColorMPtr& colorM,
                      const graphicsdriver::DrawState& state) {
  // What DrawTriangles does before each draw, done once: the uploads it
  // resolves are then resolved for the draws after the first.
  CheckSource(src);
  src.resolveBufferedReplacePixels();
  resolveBufferedReplacePixels();
  // Only source 0 is named and the other bindings keep their defaults.
  CurrentState().Queue.EnqueueQuads(this, {.Sources = {&src}}, vertices, colorM, state);
}

// Nothing is queued here. Several calls in a row gather in bufferedRP_ in call order and leave
// together as one ReplacePixelsCommand.
void Image::ReplacePixels(std::span<const uint8_t> pixels, std::span<const uint8_t> mask, int x, int y, int width,
                          int height) {
  bufferedRP_.push_back({.Pixels = pixels, .Mask = mask, .X = x, .Y = y, .Width = width, .Height = height});
  // Registers the image with the queue once; while the flag is set, further uploads do not
  // register it again. shared_from_this needs the image to be owned by a shared_ptr, as NewImage
  // and NewScreenFramebufferImage arrange.
  if (!awaitsFlush_) {
    awaitsFlush_ = true;
    CurrentState().Queue.AwaitFlush(shared_from_this());
  }
}

// Synchronous: it flushes the whole queue, not just this image's commands. On failure buf is left
// untouched.
base::Result<> Image::ReadPixels(graphicsdriver::Graphics& graphics, std::span<uint8_t> buf) {
  // The read-back command writes into a buffer it shares, as Dump's does:
  // after a failed flush it stays queued and may run after the caller's
  // buffer is gone. The pixels reach the caller's buffer only on success.
  auto shared = std::make_shared<std::vector<uint8_t>>(buf.size());
  // Puts buffered uploads ahead of the read, which would otherwise miss them.
  resolveBufferedReplacePixels();
  CurrentState().Queue.Enqueue(std::make_unique<PixelsCommand>(*shared, shared_from_this(), shared));
  if (base::Result<> flushed = FlushCommands(graphics); !flushed) return flushed;
  std::copy(shared->begin(), shared->end(), buf.begin());
  return {};
}

// An image whose image_ is still null counts as not invalidated.
bool Image::IsInvalidated() const {
  if (screen_) base::Fatal("graphicscommand: IsInvalidated cannot be called on the screen image");
  return image_ && image_->IsInvalidated();
}

// Buffered uploads are dropped, not queued, since the disposal would follow them directly.
void Image::Dispose() {
  bufferedRP_.clear();
  CurrentState().Queue.Enqueue(std::make_unique<DisposeImageCommand>(shared_from_this()));
}

// Returns early when nothing is buffered, so draws can call it unconditionally without queuing
// empty uploads.
void Image::resolveBufferedReplacePixels() {
  if (bufferedRP_.empty()) return;
  CurrentState().Queue.Enqueue(std::make_unique<ReplacePixelsCommand>(shared_from_this(), std::move(bufferedRP_)));
  // A moved-from vector has unspecified contents; clearing it makes sure the same uploads are not
  // queued twice.
  bufferedRP_.clear();
}

// refusal_ is read only after refused_ is seen true. The acquire load makes text written before a
// release store of the flag visible here.
base::Result<> Shader::DriverStatus() const {
  if (!refused_.load(std::memory_order_acquire)) return {};
  return base::Fail("%s", refusal_);
}

void Shader::Dispose() { CurrentState().Queue.Enqueue(std::make_unique<DisposeShaderCommand>(shared_from_this())); }

std::shared_ptr<Image> NewImage(int width, int height) {
  std::shared_ptr<Image> image(new Image(width, height, false));
  CurrentState().Queue.Enqueue(std::make_unique<NewImageCommand>(image, width, height, false));
  return image;
}

// The true flag makes the image unusable as a draw source and makes InternalSize return its exact
// size.
std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height) {
  std::shared_ptr<Image> image(new Image(width, height, true));
  CurrentState().Queue.Enqueue(std::make_unique<NewImageCommand>(image, width, height, true));
  return image;
}

std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir) {
  std::shared_ptr<Shader> shader(new Shader());
  CurrentState().Queue.Enqueue(std::make_unique<NewShaderCommand>(shader, std::move(ir)));
  return shader;
}

base::Result<> FlushCommands(graphicsdriver::Graphics& graphics) { return CurrentState().Queue.Flush(graphics); }

bool LastFlushFailed() { return CurrentState().LastFlushFailed; }

// Capturing by reference is fine because RunOnRenderingThread returns only after the call has run.
int MaxImageSize(graphicsdriver::Graphics& graphics) {
  return RunOnRenderingThread([&] { return graphics.MaxImageSize(); });
}

base::Result<> InitializeGraphicsDriverState(graphicsdriver::Graphics& graphics) {
  return RunOnRenderingThread([&] { return graphics.Initialize(); });
}

// Reset is optional for a driver: one that does not implement Resetter counts as a success, and
// nothing runs.
base::Result<> ResetGraphicsDriverState(graphicsdriver::Graphics& graphics) {
  auto* resetter = dynamic_cast<graphicsdriver::Resetter*>(&graphics);
  if (!resetter) return {};
  return RunOnRenderingThread([&] { return resetter->Reset(); });
}

void SetRenderingThread(std::shared_ptr<thread::Thread> thread) {
  State& state = CurrentState();
  std::lock_guard lock(state.RenderingThreadMutex);
  state.RenderingThread = std::move(thread);
}

// Returns a copy made under the lock, so the thread object stays alive for the caller even if
// SetRenderingThread replaces it meanwhile.
std::shared_ptr<thread::Thread> RenderingThread() {
  State& state = CurrentState();
  std::lock_guard lock(state.RenderingThreadMutex);
  return state.RenderingThread;
}

}  // namespace veskel::graphicscommand
