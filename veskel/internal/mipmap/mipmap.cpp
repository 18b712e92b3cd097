/*
 * Takes draws and pixel uploads into an image, and has a shrinking linear draw sample a smaller
 * copy of its source. A public draw takes the layer's lock, settles held draws through beforeRead
 * and beforeWrite, counts itself in writes_, and is then either kept by recordDraw or passed to a
 * send function. The send functions raise version_, update opaque_, choose a level and draw into
 * orig_. Levels are built on demand, each from the one below, and are dropped after a change
 * because they would still show the old pixels. The private functions expect the lock to be held
 * already.
 */
#include "veskel/internal/mipmap/mipmap.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::mipmap {

using graphicsdriver::VertexFloatNum;

std::span<float> VertexFloats(int n) { return graphicsdriver::CurrentState().Vertices.Slice(n); }

std::span<float> QuadVertices(const graphicsdriver::Quad& q) { return graphicsdriver::QuadVertices(q); }

std::shared_ptr<Mipmap> New(int width, int height) {
  return std::make_shared<Mipmap>(width, height, buffered::NewImage(width, height));
}

// The last argument marks the image as the screen, which makes takesDraw refuse to record, so its
// draws go down at once.
std::shared_ptr<Mipmap> NewScreenFramebufferMipmap(int width, int height) {
  return std::make_shared<Mipmap>(width, height, buffered::NewScreenFramebufferImage(width, height), true);
}

std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> program) {
  return std::make_shared<Shader>(buffered::NewShader(std::move(program)));
}

namespace {

// The level of one edge (LevelFromDistance), always inlined: a quad's five
// edges make no calls.
[[gnu::always_inline]] inline int EdgeLevel(float dx0, float dy0, float dx1, float dy1, float sx0, float sy0,
                                            float sx1, float sy1, graphicsdriver::Filter filter) {
  if (filter == graphicsdriver::FilterScreen) return 0;
  // Squared lengths are compared, which spares the square roots. An edge without source length has
  // no scale, so it asks for full size.
  const float s = (sx1 - sx0) * (sx1 - sx0) + (sy1 - sy0) * (sy1 - sy0);
  if (s == 0) return 0;
  float scale = ((dx1 - dx0) * (dx1 - dx0) + (dy1 - dy0) * (dy1 - dy0)) / s;
  if (std::isinf(scale) || scale == 0 || filter != graphicsdriver::FilterLinear) return 0;
  int level = 0;
  // The ratio is squared, so 0.25 stands for half the length and each level multiplies it by 4. A
  // 256 pixel edge drawn 60 long gives about 0.055, then 0.22, then 0.88: level 2. Drawn exactly
  // 64 long it gives 0.0625, then 0.25, and stops at level 1, as the comparison is strict.
  while (scale < 0.25f) {
    ++level;
    scale *= 4;
  }
  if (level > 0) {
    // Truncation toward zero; the extents of a draw fit 32 bits.
    const auto w = static_cast<int64_t>(sx1 - sx0);
    const auto h = static_cast<int64_t>(sy1 - sy0);
    // Only positive extents limit the level, so the zero extent of an axis-aligned edge does not.
    // An extent of 3 at level 3 shifts to 0, and still does at level 2, so the level falls to 1,
    // where 3 >> 1 is 1.
    auto vanishes = [&level](int64_t e) { return e > 0 && (e >> level) == 0; };
    while (level >= 0 && (vanishes(w) || vanishes(h))) --level;
    if (level < 0) return 0;
  }
  return std::min(level, MaxLevel);
}

}  // namespace

int LevelFromDistance(float dx0, float dy0, float dx1, float dy1, float sx0, float sy0, float sx1, float sy1,
                      graphicsdriver::Filter filter) {
  return EdgeLevel(dx0, dy0, dx1, dy1, sx0, sy0, sx1, sy1, filter);
}

// The least shrunk edge decides: a 256 x 256 source drawn 256 x 60 stays at full size, because its
// horizontal edges are not shrunk and a smaller copy would blur them.
int QuadLevel(const graphicsdriver::Quad& q, graphicsdriver::Filter filter) {
  if (filter != graphicsdriver::FilterLinear) return 0;
  // The corners' positions as WriteQuad writes them.
  const auto [x, y] = graphicsdriver::CornersOf(q);
  // The corners run top-left, top-right, bottom-left, bottom-right in source space. They must keep
  // the order of x and y above, or edges would be paired with the wrong lengths.
  const float u[4] = {q.sx0, q.sx1, q.sx0, q.sx1};
  const float v[4] = {q.sy0, q.sy0, q.sy1, q.sy1};
  // The distinct edges of QuadIndices' two triangles (0 1 2 and 1 2 3).
  constexpr int edges[5][2] = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 1}};
  // EdgeLevel never returns more than MaxLevel, so starting there leaves the minimum unchanged.
  int level = MaxLevel;
  for (const auto& [a, b] : edges) {
    level = std::min(level, EdgeLevel(x[a], y[a], x[b], y[b], u[a], v[a], u[b], v[b], filter));
    if (level == 0) break;
  }
  return level;
}

// Source 0 alone decides, and the result then applies to the draw's other sources too. The
// vertices must still hold undivided source positions, so this has to run before drawAtLevel
// changes them.
int Mipmap::levelFor(const Bindings& bindings, std::span<const float> vertices, std::span<const uint16_t> indices,
                     const graphicsdriver::DrawState& state, bool canSkipMipmap) {
  const Mipmap* first = bindings.Sources[0];
  if (canSkipMipmap || !first || first->volatile_ || state.Filter == graphicsdriver::FilterScreen) return 0;
  int level = INT_MAX;
  // The indices of whole triangles, every one checked before any is used.
  const size_t used = indices.size() - indices.size() % 3;
  for (size_t i = 0; i < used; ++i) {
    if ((static_cast<size_t>(indices[i]) + 1) * VertexFloatNum > vertices.size()) {
      base::Fatal("mipmap: an index is beyond the vertices");
    }
  }
  // Levels are never below 0, so the first edge at full size decides.
  for (size_t i = 0; i + 3 <= indices.size() && level != 0; i += 3) {
    const float* v[3];
    for (int k = 0; k < 3; ++k) v[k] = vertices.data() + static_cast<size_t>(indices[i + k]) * VertexFloatNum;
    for (int e = 0; e < 3 && level != 0; ++e) {
      const float* a = v[e];
      const float* b = v[(e + 1) % 3];
      // In a vertex, floats 0 and 1 are the destination position and floats 2 and 3 the source
      // position, the pair that drawAtLevel divides.
      level = std::min(level, LevelFromDistance(a[0], a[1], b[0], b[1], a[2], a[3], b[2], b[3], state.Filter));
    }
  }
  // Reached when one or two indices are given, which make no triangle; DrawTriangles has already
  // returned for an empty list.
  if (level == INT_MAX) base::Fatal("mipmap: level must be calculated at least once but not");
  return level;
}

void Mipmap::DrawTriangles(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                           const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state,
                           bool canSkipMipmap) {
  // Returning before the count keeps writes_ equal, so a caller comparing counts sees no change.
  if (indices.empty()) return;
  const LayerLock lock;
  // Both calls come before the draw is recorded or sent: the sources must be up to date when read,
  // and draws held elsewhere that read this image must see its pixels as they were.
  beforeRead(bindings);
  beforeWrite();
  writes_++;
  if (bindings.Shader) {
    // The record does not know shaders and their uniforms.
    spoilRedraw();
  } else if (const bool whole = WritesWholeImage(vertices, indices, state, width_, height_);
             takesDraw(whole, bindings) &&
             recordDraw(drawOf(DrawKind::Triangles, bindings, colorM, state, canSkipMipmap), vertices, indices, {},
                        whole)) {
    // The record has taken the draw, held or already sent from there; going on would draw it
    // twice.
    return;
  }
  sendTriangles(bindings, vertices, indices, colorM, state, canSkipMipmap);
}

void Mipmap::DrawQuad(Mipmap& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                      const graphicsdriver::DrawState& state, bool canSkipMipmap) {
  const LayerLock lock;
  const Bindings bindings{.Sources = {&src}};
  beforeRead(bindings);
  beforeWrite();
  writes_++;
  if (const bool whole = WritesWholeImage(quad, state, width_, height_);
      takesDraw(whole, bindings) &&
      recordDraw(drawOf(DrawKind::Quad, bindings, colorM, state, canSkipMipmap), {}, {}, std::span(&quad, 1), whole)) {
    return;
  }
  sendQuad(src, quad, colorM, state, canSkipMipmap);
}

// The quads must all satisfy DrawsAtFullSize, since no level is worked out for them on the way
// down. The group is never reported as writing the whole image, so it cannot start a recording,
// only join one that is under way.
void Mipmap::DrawQuads(Mipmap& src, std::span<const graphicsdriver::Quad> quads, const affine::ColorMPtr& colorM,
                       const graphicsdriver::DrawState& state) {
  if (quads.empty()) return;
  const LayerLock lock;
  const Bindings bindings{.Sources = {&src}};
  beforeRead(bindings);
  beforeWrite();
  writes_++;
  if (takesDraw(false, bindings) && recordDraw(drawOf(DrawKind::Quads, bindings, colorM, state, false), {}, {}, quads, false)) {
    return;
  }
  sendQuads(src, quads, colorM, state);
}

void Mipmap::sendTriangles(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                           const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state,
                           bool canSkipMipmap) {
  version_++;
  // Opaque pixels over the whole image: source-over is a copy, bit for
  // bit, that does not read the image.
  graphicsdriver::DrawState sent = state;
  if (noteTrianglesOpacity(bindings, vertices, indices, colorM, state)) sent.Mode = graphicsdriver::CompositeModeCopy;
  drawAtLevel(bindings, vertices, indices, colorM, sent, levelFor(bindings, vertices, indices, sent, canSkipMipmap));
}

void Mipmap::sendQuad(Mipmap& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                      const graphicsdriver::DrawState& state, bool canSkipMipmap) {
  version_++;
  graphicsdriver::DrawState sent = state;
  if (noteQuadOpacity(src, quad, colorM, state)) sent.Mode = graphicsdriver::CompositeModeCopy;
  const Bindings bindings{.Sources = {&src}};
  // This choice must agree with DrawsAtFullSize, which callers use to decide what may go through
  // DrawQuads.
  const int level = canSkipMipmap || src.volatile_ ? 0 : QuadLevel(quad, sent.Filter);
  if (level == 0) {
    orig_->DrawQuad(*src.orig_, quad, colorM, sent);
    disposeMipmaps();
    return;
  }
  // A level needs its source positions divided, so the quad is written out as vertices, which
  // drawAtLevel can change without touching the caller's quad.
  std::span<float> v = graphicsdriver::QuadVertices(quad);
  drawAtLevel(bindings, v, graphicsdriver::QuadIndices, colorM, sent, level);
}

void Mipmap::sendQuads(Mipmap& src, std::span<const graphicsdriver::Quad> quads, const affine::ColorMPtr& colorM,
                       const graphicsdriver::DrawState& state) {
  // Levels of this image are let go after the first draw, before the
  // others, as draw by draw.
  if (!imgs_.empty()) {
    // The level is skipped here because the quads are known to draw at full size. sendQuad also
    // drops this image's levels, which puts that step between the first draw and the rest.
    sendQuad(src, quads.front(), colorM, state, true);
    quads = quads.subspan(1);
    if (quads.empty()) return;
  }
  version_++;
  // Source-over leaves opaque pixels opaque, so the flag survives it. Another mode may lower
  // alpha, and the quads are not examined one by one.
  if (state.Mode != graphicsdriver::CompositeModeSourceOver) opaque_ = false;
  orig_->DrawQuads(*src.orig_, quads, colorM, state);
  disposeMipmaps();
}

void Mipmap::drawAtLevel(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                         const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state, int level) {
  // The sources' images stay alive in their mipmaps for the draw.
  buffered::Bindings down{.Offsets = bindings.Offsets, .Uniforms = bindings.Uniforms};
  if (bindings.Shader) down.Shader = bindings.Shader->BufferedShader();
  bool divided = false;
  for (size_t i = 0; i < bindings.Sources.size(); ++i) {
    Mipmap* src = bindings.Sources[i];
    if (!src) continue;
    if (level == 0) {
      down.Sources[i] = src->orig_.get();
      continue;
    }
    // Building a missing level issues draws of its own, which thus go down before this one. A null
    // result falls back to the full-size image, and the positions stay undivided unless some
    // source does use a level.
    buffered::Image* img = src->level(level).get();
    if (!img) {
      down.Sources[i] = src->orig_.get();
      continue;
    }
    // Once for the draw, however many sources use a level.
    if (!divided) {
      // At level 2 of a 256 pixel wide image the picture is 64 wide, so source x 200 becomes 50.
      const float s = static_cast<float>(1 << level);
      for (size_t k = 0; k + VertexFloatNum <= vertices.size(); k += VertexFloatNum) {
        vertices[k + 2] /= s;
        vertices[k + 3] /= s;
      }
      divided = true;
    }
    down.Sources[i] = img;
  }
  orig_->DrawTriangles(down, vertices, indices, colorM, state);
  disposeMipmaps();
}

std::shared_ptr<buffered::Image> Mipmap::level(int level) {
  if (level == 0) base::Fatal("mipmap: level must be non-zero at level");
  if (volatile_) base::Fatal("mipmap: mipmap images for a volatile image is not implemented yet");
  // A null entry counts as found, so a level that cannot be made is not tried again until
  // disposeMipmaps clears the map.
  if (auto it = imgs_.find(level); it != imgs_.end()) return it->second;
  if (level < 0) base::Fatalf("mipmap: invalid level: %d", level);

  std::shared_ptr<buffered::Image> src;
  // The content of the level below: the full size halved level - 1 times.
  int w = width_, h = height_;
  if (level == 1) {
    src = orig_;
  } else {
    src = this->level(level - 1);
    if (!src) {
      imgs_[level] = nullptr;
      return nullptr;
    }
    for (int i = 0; i < level - 1; ++i) {
      w /= 2;
      h /= 2;
    }
  }
  // The level's image is as big as the level below's.
  const int w2 = w, h2 = h;
  // A side of 3 halves to 1 and then 0, so level 3 cannot be made. A 5000 pixel side is too large
  // for level 1, and the higher levels fail with it, as each is drawn from the one below.
  if (w2 == 0 || h2 == 0 || w2 > MaxLevelImageSize || h2 > MaxLevelImageSize) {
    imgs_[level] = nullptr;
    return nullptr;
  }
  // The scale of 0.5 puts the picture in the top-left quarter of the new image. The centre of a
  // destination pixel lands where four source pixels meet, so linear filtering averages them.
  std::span<float> v = graphicsdriver::QuadVertices(0, 0, static_cast<float>(w), static_cast<float>(h), 0.5f, 0, 0,
                                                    0.5f, 0, 0, 1, 1, 1, 1);
  std::shared_ptr<buffered::Image> img = buffered::NewImage(w2, h2);
  img->SetVolatile(volatile_);
  img->DrawTriangles({.Sources = {src.get()}}, v, graphicsdriver::QuadIndices, affine::Identity(),
                     {.Mode = graphicsdriver::CompositeModeCopy,
                      .Filter = graphicsdriver::FilterLinear,
                      .DstRegion = {0, 0, static_cast<float>(w2), static_cast<float>(h2)}});
  imgs_[level] = img;
  return img;
}

size_t Mipmap::RecordBytes() const {
  const LayerLock lock(LayerAccess::Anytime);
  return redraw_ ? redraw_->current.Bytes() + redraw_->last.Bytes() : 0;
}

// Looks without building. The pointer is borrowed from the map and goes stale when the image next
// drops its levels.
buffered::Image* Mipmap::BuiltLevel(int level) const {
  const LayerLock lock(LayerAccess::Anytime);
  auto it = imgs_.find(level);
  return it == imgs_.end() ? nullptr : it->second.get();
}

void Mipmap::disposeMipmaps() {
  if (imgs_.empty()) return;
  for (auto& [level, img] : imgs_) {
    if (img) img->MarkDisposed();
  }
  imgs_.clear();
}

void Mipmap::ReplacePixels(std::span<const uint8_t> pix, int x, int y, int width, int height) {
  const LayerLock lock;
  beforeWrite();
  // What the redraw held must go down before the upload, or older draws would land on top of the
  // new pixels.
  spoilRedraw();
  writes_++;
  version_++;
  // A short buffer is scanned only as far as it goes and never counts as opaque: a 2 x 2 upload
  // needs 16 bytes, so 12 bytes leave allOpaque false.
  const size_t n = std::min(pix.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  bool allOpaque = n == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  for (size_t i = 3; i < n && allOpaque; i += 4) allOpaque = pix[i] == 255;
  const bool whole = x == 0 && y == 0 && width == width_ && height == height_;
  // An opaque upload to part of the image keeps what was known of the rest, while one transparent
  // pixel clears the flag.
  opaque_ = allOpaque && (whole || opaque_);
  orig_->ReplacePixels(pix, x, y, width, height);
  disposeMipmaps();
}

base::Result<RGBA> Mipmap::At(graphicsdriver::Graphics& graphics, int x, int y) {
  const LayerLock lock;
  // Held draws are not in orig_ yet, so the redraw is ended before the pixels are read.
  endRedraw();
  return orig_->At(graphics, x, y);
}

void Mipmap::SetVolatile(bool v) {
  const LayerLock lock;
  if (volatile_ == v) return;
  // Draws from this image pick their level by the flag.
  beforeWrite();
  endRedraw();
  volatile_ = v;
  // level() refuses volatile images, so built levels have no further use.
  if (v) disposeMipmaps();
  orig_->SetVolatile(v);
}

void Mipmap::SetIndependent(bool independent) {
  const LayerLock lock;
  orig_->SetIndependent(independent);
}

uint64_t Mipmap::Writes() const {
  const LayerLock lock(LayerAccess::Anytime);
  return writes_;
}

// False means only that opacity is not known; the pixels may still all be opaque.
bool Mipmap::KnownOpaque() const {
  const LayerLock lock(LayerAccess::Anytime);
  return opaque_;
}

bool Mipmap::DrawsAtFullSize(const Mipmap& src, const graphicsdriver::Quad& quad, graphicsdriver::Filter filter,
                             bool canSkipMipmap) {
  if (canSkipMipmap) return true;
  const LayerLock lock(LayerAccess::Anytime);
  return src.volatile_ || QuadLevel(quad, filter) == 0;
}

Mipmap::~Mipmap() {
  const LayerLock lock(LayerAccess::Anytime);
  beforeWrite();
  // The holders' list keeps plain pointers, so an image still on it must be taken off before its
  // memory goes.
  if (redraw_ && (redraw_->holding || redraw_->firstDeferred)) RemoveHolder(this);
}

void Mipmap::MarkDisposed() {
  const LayerLock lock(LayerAccess::Anytime);
  // Held draws into it are let go with it; those from it go down first.
  beforeWrite();
  if (redraw_ && (redraw_->holding || redraw_->firstDeferred)) RemoveHolder(this);
  // Comes after the holder check, which reads the record. With it gone, the destructor does not
  // try to remove the image a second time.
  redraw_.reset();
  disposeMipmaps();
  if (orig_) orig_->MarkDisposed();
  orig_.reset();
}

base::Result<> Mipmap::DumpScreenshot(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg) {
  const LayerLock lock;
  endRedraw();
  return orig_->DumpScreenshot(graphics, path, blackbg);
}

}  // namespace veskel::mipmap
