/*
 * Keeps GPU images that can be rebuilt after their textures are lost. Uploads and draws go to the
 * graphicscommand image and, where restoring is needed, are also noted in basePixels_ and
 * drawTrianglesHistory_. When the notes can no longer describe the content, the image turns stale
 * and its pixels have to be read back from the GPU. restore makes a new texture, applies the base
 * pixels and replays the draws on top. The registry in CurrentState() is shared: changing an image
 * or disposing of a shader first makes stale the images whose history uses it.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/restorable/registry.h"

namespace veskel::restorable {
namespace {

using graphicsdriver::DrawState;

// The 4 vertices of a quad from (dx0, dy0) to (dx1, dy1) sampling source
// texels (sx0, sy0) to (sx1, sy1) of `src`, in newly allocated floats.
std::vector<float> QuadVertices(graphicscommand::Image& src, float dx0, float dy0, float dx1, float dy1, float sx0,
                                float sy0, float sx1, float sy1, float c) {
  // Texture coordinates are fractions of the internal size, not of the size asked for. With an
  // internal size of 16 by 16, sx0 = 1 gives u0 = 0.0625.
  const auto [w, h] = src.InternalSize();
  const auto sw = static_cast<float>(w);
  const auto sh = static_cast<float>(h);
  const float u0 = sx0 / sw, v0 = sy0 / sh, u1 = sx1 / sw, v1 = sy1 / sh;
  // Each vertex is 8 floats: position, texture coordinate, then c for the four colour factors.
  return {dx0, dy0, u0, v0, c, c, c, c, dx1, dy0, u1, v0, c, c, c, c,
          dx0, dy1, u0, v1, c, c, c, c, dx1, dy1, u1, v1, c, c, c, c};
}

// 36 bytes of opaque white; never written, so uploads may reference them.
const uint8_t kWhite[36] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

}  // namespace

// The 36 bytes are 3 by 3 pixels of 4 bytes. The image is marked priority, so DrawTriangles and
// DrawQuads refuse it as a target.
std::shared_ptr<Image> NewEmptyImage() {
  std::shared_ptr<Image> e(new Image(graphicscommand::NewImage(3, 3), 3, 3, false, true));
  e->ReplacePixels(kWhite, {}, 0, 0, 3, 3);
  CurrentState().registry.Add(e.get());
  return e;
}

Image& EnsureEmptyImage() {
  State& s = CurrentState();
  if (!s.emptyImage) s.emptyImage = NewEmptyImage();
  return *s.emptyImage;
}

// Works on the GPU image alone and records nothing, so restore can call it without disturbing the
// image's notes. The empty image cannot be both source and target.
void ClearImage(graphicscommand::Image& image) {
  Image& e = EnsureEmptyImage();
  if (&image == e.image_.get()) base::Fatal("restorable: fillImage cannot be called on emptyImage");
  const auto [dw, dh] = image.InternalSize();
  const auto fw = static_cast<float>(dw);
  const auto fh = static_cast<float>(dh);
  // The empty image's inner texel, scaled by 0 and written over whatever
  // was there: transparent black, the whole texture.
  const std::vector<float> vertices = QuadVertices(*e.image_, 0, 0, fw, fh, 1, 1, 2, 2, 0);
  image.DrawTriangles({.Sources = {e.image_.get()}}, vertices, graphicsdriver::QuadIndices, affine::Identity(),
                      {.Mode = graphicsdriver::CompositeModeClear, .DstRegion = {0, 0, fw, fh}});
}

Image::Image(std::shared_ptr<graphicscommand::Image> image, int width, int height, bool screen, bool priority)
    : image_(std::move(image)), width_(width), height_(height), screen_(screen), priority_(priority) {}

Image::~Image() {
  if (image_) Dispose();
}

std::shared_ptr<Image> NewImage(int width, int height) {
  if (!CurrentState().initialized) base::Fatal("restorable: graphics driver must be ready at NewImage but not");
  std::shared_ptr<Image> i(new Image(graphicscommand::NewImage(width, height), width, height, false, false));
  ClearImage(*i->image_);
  CurrentState().registry.Add(i.get());
  return i;
}

std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height) {
  std::shared_ptr<Image> i(
      new Image(graphicscommand::NewScreenFramebufferImage(width, height), width, height, true, false));
  ClearImage(*i->image_);
  CurrentState().registry.Add(i.get());
  return i;
}

// The texture now holds the only copy. At reads it back on demand, but restore stops the program
// on a stale image unless it is a screen or volatile one.
void Image::makeStale() {
  // A stale image keeps neither pixels nor draws.
  if (stale_) return;
  basePixels_ = {};
  drawTrianglesHistory_.clear();
  stale_ = true;
}

// The content is copied by a draw rather than from basePixels_, because a stale image has no
// pixels there. This image is disposed at the end, so the caller must go on with the returned one.
std::shared_ptr<Image> Image::Extend(int width, int height) {
  if (width < width_ || height < height_) {
    base::Fatalf("restorable: the original size (%d, %d) cannot be extended to (%d, %d)", width_, height_, width,
                 height);
  }
  std::shared_ptr<Image> n = NewImage(width, height);
  n->SetVolatile(volatile_);
  const auto [sw, sh] = InternalSize();
  const auto fw = static_cast<float>(sw);
  const auto fh = static_cast<float>(sh);
  const std::vector<float> vertices = QuadVertices(*image_, 0, 0, fw, fh, 0, 0, fw, fh, 1);
  n->DrawTriangles({.Sources = {this}}, vertices, graphicsdriver::QuadIndices, affine::Identity(),
                   {.Mode = graphicsdriver::CompositeModeCopy, .DstRegion = {0, 0, fw, fh}});
  // The copy may have been recorded with this image as its source, and that record must not
  // outlive the Dispose below.
  n->drawTrianglesHistory_.clear();
  n->basePixels_ = std::move(basePixels_);
  n->stale_ = stale_;
  Dispose();
  return n;
}

void Image::SetVolatile(bool v) {
  if (volatile_ == v) return;
  volatile_ = v;
  makeStale();
}

void Image::ReplacePixels(std::span<const uint8_t> pixels, std::span<const uint8_t> mask, int x, int y, int width,
                          int height) {
  if (width <= 0 || height <= 0) base::Fatal("restorable: width/height must be positive");
  if (x < 0 || y < 0 || x + width > width_ || y + height > height_) {
    base::Fatalf("restorable: out of range x: %d, y: %d, width: %d, height: %d", x, y, width, height);
  }
  State& s = CurrentState();
  // Images whose recorded draws sample this one would replay with the new pixels, so they give up
  // their records first.
  s.registry.MakeStaleIfDependingOn(this);

  if (pixels.empty()) {
    const size_t n = 4 * static_cast<size_t>(width) * static_cast<size_t>(height);
    // One block of zeros serves every clear; a larger one replaces it, and
    // the old one lives on until the flush.
    if (!s.zeros || s.zeros->size() < n) {
      // Growing at least twofold keeps replacements rare: a 1024-byte block asked for 1600 bytes
      // becomes 2048, asked for 4096 it becomes 4096.
      const size_t size = std::max(n, s.zeros ? 2 * s.zeros->size() : 0);
      if (s.zeros) s.keepUntilFlush.push_back(std::move(s.zeros));
      s.zeros = std::make_shared<const std::vector<uint8_t>>(size, 0);
    }
    image_->ReplacePixels(std::span(s.zeros->data(), n), {}, x, y, width, height);
  } else {
    image_->ReplacePixels(pixels, mask, x, y, width, height);
  }

  if (!s.needsRestoring || screen_ || volatile_) {
    makeStale();
    return;
  }
  const Rect rect{x, y, x + width, y + height};
  if (x == 0 && y == 0 && width == width_ && height == height_) {
    if (pixels.empty()) {
      basePixels_.Clear(rect);
    } else if (!mask.empty()) {
      basePixels_.AddWithMask(pixels, mask, rect);
    } else {
      basePixels_.AddOrReplace(pixels, rect);
    }
    drawTrianglesHistory_.clear();
    stale_ = false;
    return;
  }
  // restore applies base pixels before it replays draws, so a part uploaded after a draw would end
  // up underneath it.
  if (!drawTrianglesHistory_.empty()) {
    base::Fatal("restorable: ReplacePixels for a part after DrawTriangles is forbidden");
  }
  if (stale_) return;
  if (pixels.empty()) {
    basePixels_.Clear(rect);
  } else if (!mask.empty()) {
    basePixels_.AddWithMask(pixels, mask, rect);
  } else {
    basePixels_.AddOrReplace(pixels, rect);
  }
}

void Image::DrawTriangles(const Bindings& bindings, std::span<const float> vertices,
                          std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                          const DrawState& state) {
  if (priority_) base::Fatal("restorable: DrawTriangles cannot be called on a priority image");
  if (vertices.empty()) return;
  State& s = CurrentState();
  s.registry.MakeStaleIfDependingOn(this);

  bool unrecordable = !s.needsRestoring || screen_ || volatile_;
  // A draw can be replayed only if its sources can be rebuilt, which a stale or volatile one
  // cannot.
  for (const Image* src : bindings.Sources) {
    if (src && (src->stale_ || src->volatile_)) unrecordable = true;
  }
  if (unrecordable) {
    makeStale();
  } else {
    appendDrawRecord(bindings, vertices, indices, colorM, state);
  }

  graphicscommand::Bindings gpu{.Offsets = bindings.Offsets, .Uniforms = bindings.Uniforms};
  if (bindings.Shader) {
    for (size_t i = 0; i < bindings.Sources.size(); ++i) {
      if (bindings.Sources[i]) gpu.Sources[i] = bindings.Sources[i]->image_.get();
    }
    gpu.Shader = bindings.Shader->GPUShader();
  } else if (bindings.Sources[0]) {
    gpu.Sources[0] = bindings.Sources[0]->image_.get();
  }
  image_->DrawTriangles(gpu, vertices, indices, colorM, state);
}

void Image::DrawQuads(Image& src, std::span<const float> vertices, const affine::ColorMPtr& colorM,
                      const DrawState& state) {
  if (priority_) base::Fatal("restorable: DrawTriangles cannot be called on a priority image");
  if (vertices.empty()) return;
  // The first draw makes stale what depends on this image; the others find
  // nothing more to do.
  State& s = CurrentState();
  s.registry.MakeStaleIfDependingOn(this);
  if (!s.needsRestoring || screen_ || volatile_ || src.stale_ || src.volatile_) {
    makeStale();
  } else {
    // Each record holds one quad, because QuadIndices is paired with four vertices. If the history
    // fills up midway, the image turns stale and the remaining calls return at once.
    constexpr size_t quadFloats = 4 * graphicsdriver::VertexFloatNum;
    for (size_t at = 0; at + quadFloats <= vertices.size(); at += quadFloats) {
      appendDrawRecord({.Sources = {&src}}, vertices.subspan(at, quadFloats), graphicsdriver::QuadIndices, colorM,
                       state);
    }
  }
  image_->DrawQuads(*src.image_, vertices, colorM, state);
}

void Image::appendDrawRecord(const Bindings& bindings, std::span<const float> vertices,
                             std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                             const DrawState& state) {
  if (stale_) return;
  // The cap bounds memory and replay time. The draw that would exceed it discards the whole
  // history, not just the oldest record, since later draws build on earlier ones.
  if (drawTrianglesHistory_.size() >= static_cast<size_t>(MaxDrawTrianglesHistoryCount)) {
    makeStale();
    return;
  }
  // Vertices, indices and uniforms are copied because the caller's spans may end with the call.
  // Sources and shader stay plain pointers, which is why Dispose makes dependants stale before the
  // object goes.
  DrawRecord r{.sources = bindings.Sources,
               .offsets = bindings.Offsets,
               .shader = bindings.Shader,
               .uniforms = {bindings.Uniforms.begin(), bindings.Uniforms.end()},
               .vertices = {vertices.begin(), vertices.end()},
               .indices = {indices.begin(), indices.end()},
               .colorM = colorM,
               .state = state};
  drawTrianglesHistory_.push_back(std::move(r));
}

bool Image::dependsOn(const Image* src) const {
  for (const DrawRecord& r : drawTrianglesHistory_) {
    if (std::find(r.sources.begin(), r.sources.end(), src) != r.sources.end()) return true;
  }
  return false;
}

bool Image::dependsOnShader(const Shader* shader) const {
  return std::any_of(drawTrianglesHistory_.begin(), drawTrianglesHistory_.end(),
                     [&](const DrawRecord& r) { return r.shader == shader; });
}

// Tells whether a recorded draw still needs one of the images in remaining. A draw from the image
// itself does not count, since restore gives it its new texture before replaying.
bool Image::hasDependency(const std::vector<Image*>& remaining) const {
  for (const DrawRecord& r : drawTrianglesHistory_) {
    for (const Image* src : r.sources) {
      if (src && src != this && std::find(remaining.begin(), remaining.end(), src) != remaining.end()) return true;
    }
  }
  return false;
}

// Base pixels answer only while no draws lie on top and the image is not stale; otherwise the
// whole image is read back first. Outside the image the result is transparent black, not an error.
base::Result<RGBA> Image::At(graphicsdriver::Graphics& graphics, int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return RGBA{};
  if (!drawTrianglesHistory_.empty() || stale_) {
    if (base::Result<> r = readPixelsFromGPU(graphics); !r) return std::unexpected(r.error());
  }
  return basePixels_.At(x, y).value_or(RGBA{});
}

// Folds base pixels and draws into one full-size record. The notes change only after the read
// succeeded, so a failure leaves them as they were.
base::Result<> Image::readPixelsFromGPU(graphicsdriver::Graphics& graphics) {
  std::vector<uint8_t> pix(4 * static_cast<size_t>(width_) * static_cast<size_t>(height_));
  if (base::Result<> r = image_->ReadPixels(graphics, pix); !r) return r;
  basePixels_ = {};
  basePixels_.AddOrReplace(pix, {0, 0, width_, height_});
  drawTrianglesHistory_.clear();
  stale_ = false;
  return {};
}

// Needs a live image: image_ is used unchecked, so a second call is not allowed. Dependants are
// made stale while the pointer they hold is still valid.
void Image::Dispose() {
  State& s = CurrentState();
  s.registry.MakeStaleIfDependingOn(this);
  s.registry.Remove(this);
  image_->Dispose();
  image_.reset();
  basePixels_ = {};
  drawTrianglesHistory_.clear();
  stale_ = false;
}

base::Result<> Image::Dump(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg,
                           const graphicscommand::Rectangle& rect) {
  return image_->Dump(graphics, path, blackbg, rect);
}

// Must run on sources before the images drawn from them, and the pixels of stale images must have
// been read back while the old textures still existed.
base::Result<> Image::restore(graphicsdriver::Graphics& graphics) {
  State& s = CurrentState();
  if (screen_) {
    image_ = graphicscommand::NewScreenFramebufferImage(width_, height_);
    restoredGeneration_ = s.restoreGeneration;
    basePixels_ = {};
    drawTrianglesHistory_.clear();
    stale_ = false;
    return {};
  }
  image_ = graphicscommand::NewImage(width_, height_);
  restoredGeneration_ = s.restoreGeneration;
  if (volatile_) {
    ClearImage(*image_);
    return {};
  }
  if (stale_) base::Fatal("restorable: pixels must not be stale when restoring");
  // The empty image is the source of ClearImage, so it has to be restored before the other
  // non-screen images and takes its pixels from the upload below alone.
  if (this != s.emptyImage.get()) ClearImage(*image_);
  basePixels_.Apply(*image_, s.keepUntilFlush);
  for (const DrawRecord& r : drawTrianglesHistory_) {
    graphicscommand::Bindings gpu{.Offsets = r.offsets, .Uniforms = r.uniforms};
    for (size_t i = 0; i < r.sources.size(); ++i) {
      const Image* src = r.sources[i];
      if (!src) continue;
      if (!src->image_ || src->restoredGeneration_ != s.restoreGeneration) {
        base::Fatal("restorable: all dependencies must be already resolved but not");
      }
      if (r.shader || i == 0) gpu.Sources[i] = src->image_.get();
    }
    if (r.shader) gpu.Shader = r.shader->GPUShader();
    image_->DrawTriangles(gpu, r.vertices, r.indices, r.colorM, r.state);
  }
  // Reading back replaces the draws by their result, so the image no longer depends on its
  // sources.
  if (!drawTrianglesHistory_.empty()) return readPixelsFromGPU(graphics);
  drawTrianglesHistory_.clear();
  stale_ = false;
  return {};
}

Shader::Shader(std::shared_ptr<graphicscommand::Shader> shader, std::shared_ptr<const shaderir::Program> ir)
    : shader_(std::move(shader)), ir_(std::move(ir)) {}

Shader::~Shader() {
  if (shader_) Dispose();
}

std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> ir) {
  std::shared_ptr<Shader> s(new Shader(graphicscommand::NewShader(ir), ir));
  CurrentState().registry.Add(s.get());
  return s;
}

// Images with draws through this shader turn stale first, as their records point to it and could
// not be replayed without it.
void Shader::Dispose() {
  State& s = CurrentState();
  s.registry.MakeStaleIfDependingOnShader(this);
  s.registry.Remove(this);
  shader_->Dispose();
  shader_.reset();
  ir_.reset();
}

}  // namespace veskel::restorable
