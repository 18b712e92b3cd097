/*
 * Carries image operations down to the atlas, holding them back in two ways. Until the first frame
 * has run the queue, an operation that returns nothing is stored there as a closure owning its
 * images and data; afterwards it runs at once, and both routes end in the same work. Partial
 * writes then collect in pixels_ and mask_ until a draw or a read of an unmarked pixel uploads
 * them. Three states of the copy matter throughout: no pixels, pixels with a mask (only marked
 * ones count), and pixels without a mask (the whole image). Drawing onto an image ends by dropping
 * its copy, since the GPU content has moved on.
 */
#include <cstring>
#include <utility>

#include "base/fatal.h"
#include "veskel/internal/atlas/atlas.h"
#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/buffered/delayed.h"

namespace veskel::buffered {
namespace {

size_t PixelCount(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height); }

// Bits are numbered from the lowest up, as replacePixelsNow sets them: pixel 10 is bit 2 of byte
// 1.
bool MaskBit(const std::vector<uint8_t>& mask, size_t k) { return (mask[k / 8] >> (k % 8)) & 1; }

// For operations that must answer at once and so cannot be queued. While another thread runs the
// queue this waits for it; the program stops only if the queue has not been taken at all.
void CheckDelayedCommandsFlushed(const char* op) {
  if (!CurrentState().Commands.AwaitFlushed()) {
    base::Fatal(std::string("buffered: the command queue is not available yet at ") + op);
  }
}

// What a queued draw keeps of its arguments: the images alive, the lists
// copied.
struct QueuedDraw {
  // Unused slots stay null, and are passed on as null when the draw runs.
  std::array<std::shared_ptr<Image>, graphicsdriver::ShaderImageNum> sources;
  graphicsdriver::SourceOffsets offsets;
  std::shared_ptr<Shader> shader;
  std::vector<std::vector<float>> uniforms;
  // Copied because drawing rewrites vertices in place and the caller may reuse its buffer before
  // the queue runs.
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
  affine::ColorMPtr colorM;
  graphicsdriver::DrawState state;
};

}  // namespace

std::shared_ptr<Image> NewImage(int width, int height) {
  // The constructor is private, which rules out make_shared. The closure below shares ownership,
  // so the image outlives its queued creation even if the caller lets go of it.
  std::shared_ptr<Image> image(new Image(width, height));
  auto create = [image] { image->img_ = atlas::NewImage(image->width_, image->height_); };
  // TryAdd gets a copy of the closure, so `create` can still be called when the queue refuses it.
  if (!CurrentState().Commands.TryAdd(create)) create();
  return image;
}

std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height) {
  std::shared_ptr<Image> image(new Image(width, height));
  auto create = [image] { image->img_ = atlas::NewScreenFramebufferImage(image->width_, image->height_); };
  if (!CurrentState().Commands.TryAdd(create)) create();
  return image;
}

std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> program) {
  // Not queued, unlike the images: the atlas shader exists as soon as this returns, even before
  // the first frame.
  return std::make_shared<Shader>(atlas::NewShader(std::move(program)));
}

// Before the first frame the disposal waits behind the draws queued so far,
// which still use the shader.
void Shader::MarkDisposed() {
  auto self = shared_from_this();
  if (CurrentState().Commands.TryAdd([self] { self->shader_->MarkDisposed(); })) return;
  shader_->MarkDisposed();
}

Image::~Image() = default;

void Image::SetIndependent(bool independent) {
  // Needs the image to be owned by a shared_ptr, which both factory functions see to.
  auto self = shared_from_this();
  if (CurrentState().Commands.TryAdd([self, independent] { self->img_->SetIndependent(independent); })) return;
  img_->SetIndependent(independent);
}

void Image::SetVolatile(bool v) {
  auto self = shared_from_this();
  if (CurrentState().Commands.TryAdd([self, v] { self->img_->SetVolatile(v); })) return;
  img_->SetVolatile(v);
}

void Image::ReplacePixels(std::span<const uint8_t> pix, int x, int y, int width, int height) {
  // Negative sizes wrap here: -1 x -1 gives 4 bytes wanted, so a 4-byte `pix` passes this check
  // and only the region check below stops it.
  const size_t want = 4 * PixelCount(width, height);
  if (pix.size() != want) {
    base::Fatalf("buffered: len(pix) was %d but must be %d", static_cast<int64_t>(pix.size()),
                 static_cast<int64_t>(want));
  }
  // Subtracting from the image's size, rather than adding x and width, keeps a large x from
  // overflowing.
  if (x < 0 || y < 0 || width < 0 || height < 0 || x > width_ - width || y > height_ - height) {
    base::Fatalf("buffered: the region (%d, %d) %dx%d is outside the %dx%d image", x, y, width, height, width_,
                 height_);
  }
  auto self = shared_from_this();
  auto queued = [self, copy = std::vector<uint8_t>(pix.begin(), pix.end()), x, y, width, height] {
    self->replacePixelsNow(copy, x, y, width, height);
  };
  if (CurrentState().Commands.TryAdd(std::move(queued))) return;
  replacePixelsNow(pix, x, y, width, height);
}

void Image::replacePixelsNow(std::span<const uint8_t> pix, int x, int y, int width, int height) {
  // Covers every pixel, so pending writes are obsolete and the bytes go down at once, with an
  // empty mask standing for all pixels. No CPU copy is kept.
  if (x == 0 && y == 0 && width == width_ && height == height_) {
    dropCopy();
    img_->ReplacePixels(pix, {});
    return;
  }
  // Starts a partial copy. The zeros are placeholders that count for nothing until their mask bit
  // is set. The mask has one bit per pixel, rounded up to bytes: 3x3 needs (9 - 1) / 8 + 1 = 2.
  if (pixels_.empty()) {
    pixels_.assign(4 * PixelCount(width_, height_), 0);
    mask_.assign((PixelCount(width_, height_) - 1) / 8 + 1, 0);
  }
  const size_t row = 4 * static_cast<size_t>(width);
  for (int j = 0; j < height; ++j) {
    // In a 4x4 image, pixel (2, 1) has index 1 x 4 + 2 = 6 and so starts at byte 24.
    std::memcpy(pixels_.data() + 4 * (static_cast<size_t>(y + j) * width_ + x), pix.data() + row * j, row);
  }
  // Without a mask the copy is already the whole image and stays so after the write; adding a mask
  // would make the other pixels look unknown.
  if (!mask_.empty()) {
    for (int j = 0; j < height; ++j) {
      for (int i = 0; i < width; ++i) {
        const size_t k = static_cast<size_t>(y + j) * width_ + (x + i);
        mask_[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
      }
    }
  }
  needsToResolvePixels_ = true;
}

// Uploads the pending writes in one call, or the whole copy when there is no mask. A source keeps
// its copy, which still matches the GPU after the upload; a destination gives it up because the
// draw is about to change the image.
void Image::resolvePendingPixels(bool keepPendingPixels) {
  if (!needsToResolvePixels_) return;
  img_->ReplacePixels(pixels_, mask_);
  if (!keepPendingPixels) {
    pixels_.clear();
    mask_.clear();
  }
  needsToResolvePixels_ = false;
}

void Image::dropCopy() {
  pixels_.clear();
  mask_.clear();
  needsToResolvePixels_ = false;
}

base::Result<RGBA> Image::At(graphicsdriver::Graphics& graphics, int x, int y) {
  CheckDelayedCommandsFlushed("At");
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    base::Fatalf("buffered: (%d, %d) is outside the %dx%d image at At", x, y, width_, height_);
  }
  const size_t k = static_cast<size_t>(y) * width_ + x;
  if (!pixels_.empty()) {
    // Answers without touching the GPU, even while the write is still pending.
    if (mask_.empty() || MaskBit(mask_, k)) return RGBA{pixels_[4 * k], pixels_[4 * k + 1], pixels_[4 * k + 2], pixels_[4 * k + 3]};
    // The pixel is not in the partial copy, so pending writes have to go up first; the read-back
    // would otherwise miss them and then replace them.
    resolvePendingPixels(false);
  }
  base::Result<std::vector<uint8_t>> pix = img_->Pixels(graphics);
  if (!pix) return std::unexpected(pix.error());
  pixels_ = std::move(*pix);
  // Clearing the mask is what declares the copy complete, so later reads of any pixel are served
  // from it.
  mask_.clear();
  return RGBA{pixels_[4 * k], pixels_[4 * k + 1], pixels_[4 * k + 2], pixels_[4 * k + 3]};
}

void Image::DrawTriangles(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                          const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state) {
  // Checked before queuing, so that misuse stops at the call that made it and not later inside
  // BeginFrame.
  for (Image* src : bindings.Sources) {
    if (src == this) base::Fatal("buffered: Image.DrawTriangles: source images must be different from the receiver");
  }
  // Spares the copying below once the queue has run. It does not settle the matter: the queue may
  // be taken meanwhile, so TryAdd decides, and if it refuses the draw goes ahead with the caller's
  // own arguments.
  if (!CurrentState().Commands.Flushed()) {
    auto q = std::make_shared<QueuedDraw>();
    for (size_t i = 0; i < bindings.Sources.size(); ++i) {
      if (bindings.Sources[i]) q->sources[i] = bindings.Sources[i]->shared_from_this();
    }
    q->offsets = bindings.Offsets;
    if (bindings.Shader) q->shader = bindings.Shader->shared_from_this();
    q->uniforms.assign(bindings.Uniforms.begin(), bindings.Uniforms.end());
    q->vertices.assign(vertices.begin(), vertices.end());
    q->indices.assign(indices.begin(), indices.end());
    q->colorM = colorM;
    q->state = state;
    auto self = shared_from_this();
    // Holding the arguments through a pointer leaves the vertices writable; captured by value they
    // would be const inside the lambda.
    auto queued = [self, q] {
      Bindings b{.Offsets = q->offsets, .Shader = q->shader.get(), .Uniforms = q->uniforms};
      for (size_t i = 0; i < q->sources.size(); ++i) b.Sources[i] = q->sources[i].get();
      self->drawTrianglesNow(b, q->vertices, q->indices, q->colorM, q->state);
    };
    if (CurrentState().Commands.TryAdd(std::move(queued))) return;
  }
  drawTrianglesNow(bindings, vertices, indices, colorM, state);
}

void Image::drawTrianglesNow(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                             const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state) {
  atlas::Bindings down{.Offsets = bindings.Offsets, .Uniforms = bindings.Uniforms};
  if (bindings.Shader) {
    for (size_t i = 0; i < bindings.Sources.size(); ++i) {
      Image* src = bindings.Sources[i];
      if (!src) continue;
      // The source's writes must reach the atlas before it is sampled. Its copy stays, since being
      // drawn from does not change it.
      src->resolvePendingPixels(true);
      down.Sources[i] = src->img_.get();
    }
    down.Shader = bindings.Shader->AtlasShader();
  } else {
    Image* src = bindings.Sources[0];
    if (!src) base::Fatal("buffered: a draw without a shader needs source 0");
    src->resolvePendingPixels(true);
    down.Sources[0] = src->img_.get();
  }
  // Own writes go up before the draw, so the draw lands on top of them.
  resolvePendingPixels(false);
  img_->DrawTriangles(down, vertices, indices, colorM, state);
  // Also needed when nothing was pending, because a complete copy from an earlier read would now
  // be stale.
  dropCopy();
}

void Image::DrawQuad(Image& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                     const graphicsdriver::DrawState& state) {
  if (&src == this) base::Fatal("buffered: Image.DrawTriangles: source images must be different from the receiver");
  if (!CurrentState().Commands.Flushed()) {
    std::span<float> v = graphicsdriver::QuadVertices(quad);
    DrawTriangles({.Sources = {&src}}, v, graphicsdriver::QuadIndices, colorM, state);
    return;
  }
  src.resolvePendingPixels(true);
  resolvePendingPixels(false);
  img_->DrawQuad(*src.img_, quad, colorM, state);
  dropCopy();
}

void Image::DrawQuads(Image& src, std::span<const graphicsdriver::Quad> quads, const affine::ColorMPtr& colorM,
                      const graphicsdriver::DrawState& state) {
  if (&src == this) base::Fatal("buffered: Image.DrawTriangles: source images must be different from the receiver");
  if (!CurrentState().Commands.Flushed()) {
    for (const graphicsdriver::Quad& quad : quads) DrawQuad(src, quad, colorM, state);
    return;
  }
  // One resolve serves all the quads, as nothing between them can add a pending write to either
  // image.
  src.resolvePendingPixels(true);
  resolvePendingPixels(false);
  img_->DrawQuads(*src.img_, quads, colorM, state);
  dropCopy();
}

void Image::MarkDisposed() {
  auto self = shared_from_this();
  if (CurrentState().Commands.TryAdd([self] { self->markDisposedNow(); })) return;
  markDisposedNow();
}

void Image::markDisposedNow() {
  // Writes still pending are thrown away, not uploaded.
  dropCopy();
  img_->MarkDisposed();
}

base::Result<> Image::DumpScreenshot(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg) {
  CheckDelayedCommandsFlushed("Dump");
  return img_->DumpScreenshot(graphics, path, blackbg);
}

void StandInForFrameLock() { atlas::StandInForFrameLock(); }

void EndFrameLockStandIn() { atlas::EndFrameLockStandIn(); }

base::Result<> BeginFrame(graphicsdriver::Graphics& graphics) {
  // The atlas goes first because the queued operations create images in it. If it fails, the queue
  // is left untouched for a later BeginFrame.
  if (base::Result<> r = atlas::BeginFrame(graphics); !r) return r;
  CurrentState().Commands.Flush();
  return {};
}

base::Result<> EndFrame(graphicsdriver::Graphics& graphics) { return atlas::EndFrame(graphics); }

}  // namespace veskel::buffered
