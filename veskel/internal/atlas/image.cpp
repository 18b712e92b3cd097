/*
 * Places images either on shared atlas pages or in textures of their own, and translates draws and
 * pixel writes from image coordinates into texture coordinates. Public drawing and pixel calls
 * take the frame lock and hand over to ImageOps, which takes no lock itself. A draw runs
 * PrepareDraw, then moves the vertices, then submits them and notes its sources. Drawing to an
 * image moves it off its page, while PutImagesOnAtlas brings it back once it has served often
 * enough as a source. Releases asked for by MarkDisposed or the destructor are queued through
 * Defer instead of being done on the spot.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "base/current.h"
#include "base/fatal.h"
#include "veskel/internal/atlas/geometry.h"
#include "veskel/internal/atlas/state.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::atlas {
namespace {

using graphicsdriver::DrawState;
using graphicsdriver::VertexFloatNum;

// Takes the frame lock for one operation and releases it on every way out;
// nothing while another lock stands in for it (StandInForFrameLock).
class FrameLockScope {
 public:
  // The flag is read once and the outcome kept in gate_, so the destructor unlocks exactly what
  // was locked here even if FrameLockStoodIn changes in between.
  FrameLockScope() {
    State& s = CurrentState();
    if (!s.FrameLockStoodIn.load(std::memory_order_relaxed)) {
      gate_ = &s.FrameLock;
      gate_->Lock();
    }
  }
  ~FrameLockScope() {
    if (gate_) gate_->Unlock();
  }
  FrameLockScope(const FrameLockScope&) = delete;
  FrameLockScope& operator=(const FrameLockScope&) = delete;

 private:
  FrameGate* gate_ = nullptr;
};

// The node's corner, (0, 0) without a node.
float NodeX(const packing::Node* n) { return n ? static_cast<float>(n->x()) : 0.0f; }
float NodeY(const packing::Node* n) { return n ? static_cast<float>(n->y()) : 0.0f; }

void RequireBackend(const std::shared_ptr<Backend>& backend) {
  if (!backend) base::Fatal("atlas: backend must not be nil: not allocated yet?");
}

// The bordered region of the image in its texture.
packing::Rect BorderedRegion(const packing::Node* node, int width, int height) {
  // A node's region already includes the border. Without a node the texture holds one image and
  // starts at the origin: a 16x16 image gives {0, 0, 18, 18}.
  if (node) return node->Region();
  return {0, 0, width + 2 * paddingSize, height + 2 * paddingSize};
}

}  // namespace

namespace {
// Kept at exit: its images would queue their release at process exit,
// after the command queue may be gone.
base::Current<State, base::AtExit::Keep> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

void Defer(std::function<void()> action) {
  // Takes only DeferredM, not the frame lock, so an action can be queued whether or not the caller
  // holds the frame lock.
  State& s = CurrentState();
  std::lock_guard lock(s.DeferredM);
  s.Deferred.push_back(std::move(action));
}

std::shared_ptr<Image> NewImage(int width, int height) {
  return std::shared_ptr<Image>(new Image(width, height, false));
}

std::shared_ptr<Image> NewScreenFramebufferImage(int width, int height) {
  return std::shared_ptr<Image>(new Image(width, height, true));
}

Image::~Image() {
  // The image is gone, but its place on a page or its texture is released
  // in the order of every other disposal.
  if (backend_ && !disposed_) {
    // The action captures the backend and node, not the image, which no longer exists when the
    // action runs. Holding the backend also keeps alive the page that the node must be returned
    // to.
    Defer([backend = std::move(backend_), node = node_] { ImageOps::DisposePlacement(backend, node); });
  }
}

// The region includes the one-pixel border, so it is two pixels wider and higher than the image.
// An image without a node, be it unallocated or in its own texture, gives nullopt.
std::optional<packing::Rect> Image::PageRegion() const {
  if (!node_) return std::nullopt;
  return node_->Region();
}

restorable::Image* Image::Texture() const { return backend_ ? backend_->restorable.get() : nullptr; }

// Volatility is set on a whole texture, so a volatile image must not share a page. The flag is
// stored first because EnsureIsolated copies it to the new texture; an image without a backend
// gets it applied later, in Allocate.
void Image::SetVolatile(bool v) {
  volatile_ = v;
  if (!backend_) return;
  if (v) ImageOps::EnsureIsolated(*this);
  backend_->restorable->SetVolatile(v);
}

// The vertices are rewritten in place with texture coordinates, so the caller can't submit the
// same span a second time without refilling it.
void Image::DrawTriangles(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                          const affine::ColorMPtr& colorM, const DrawState& state) {
  FrameLockScope lock;
  ImageOps::DrawTriangles(*this, bindings, vertices, indices, colorM, state, false);
}

void Image::DrawQuad(Image& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                     const DrawState& state) {
  FrameLockScope lock;
  ImageOps::DrawQuad(*this, src, quad, colorM, state);
}

void Image::DrawQuads(Image& src, std::span<const graphicsdriver::Quad> quads, const affine::ColorMPtr& colorM,
                      const DrawState& state) {
  FrameLockScope lock;
  ImageOps::DrawQuads(*this, src, quads, colorM, state);
}

void Image::ReplacePixels(std::span<const uint8_t> pix, std::span<const uint8_t> mask) {
  FrameLockScope lock;
  ImageOps::ReplacePixels(*this, pix, mask);
}

// Reads one pixel at a time through At, row by row from the top, 4 bytes each. Adding paddingSize
// skips the border: image pixel (0, 0) is read at (1, 1). An image without a backend yields all
// zeros, and the first failed read ends the call with its error.
base::Result<std::vector<uint8_t>> Image::Pixels(graphicsdriver::Graphics& graphics) {
  FrameLockScope lock;
  std::vector<uint8_t> pix(4 * static_cast<size_t>(width_) * static_cast<size_t>(height_));
  size_t i = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      base::Result<restorable::RGBA> c = ImageOps::At(*this, graphics, x + paddingSize, y + paddingSize);
      if (!c) return std::unexpected(c.error());
      std::memcpy(pix.data() + i, c->data(), 4);
      i += 4;
    }
  }
  return pix;
}

void Image::MarkDisposed() {
  // Capturing shared_from_this() keeps the image alive until the queued action has run, even if
  // the caller drops its last reference right away.
  Defer([self = shared_from_this()] { ImageOps::Dispose(*self, true); });
}

base::Result<> Image::DumpScreenshot(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg) {
  FrameLockScope lock;
  RequireBackend(backend_);
  return backend_->restorable->Dump(graphics, path, blackbg,
                                    {paddingSize, paddingSize, width_ + paddingSize, height_ + paddingSize});
}

bool ImageOps::CanBePutOnAtlas(const Image& image) {
  const State& s = CurrentState();
  // Both sizes are 0 until the first frame, when no page size can be chosen yet, so asking earlier
  // is fatal.
  if (s.MinSize == 0 || s.MaxSize == 0) base::Fatal("atlas: minSize or maxSize must be initialized");
  if (image.independent_ || image.volatile_ || image.screen_) return false;
  // The border counts towards the limit: with a MaxSize of 4096, the largest image side that still
  // fits is 4094.
  return image.width_ + 2 * paddingSize <= s.MaxSize && image.height_ + 2 * paddingSize <= s.MaxSize;
}

// A page attempt: the rectangle on the page as it is, else on the page
// grown by 1, 2, ... doublings, whose texture is then replaced by a larger
// copy.
static packing::Node* TryAlloc(Backend& b, int width, int height) {
  if (packing::Node* n = b.page->Alloc(width, height)) return n;
  // Each trial extension ends in either a commit or a rollback before the next, larger one is
  // tried, and the loop stops when the page refuses to extend further.
  for (int count = 1; b.page->Extend(count); ++count) {
    if (packing::Node* n = b.page->Alloc(width, height)) {
      b.page->CommitExtension();
      // The texture is swapped inside the shared Backend, so every image on this page sees the
      // larger one. A raw pointer to the old texture must not be kept across an allocation.
      b.restorable = b.restorable->Extend(b.page->Size(), b.page->Size());
      return n;
    }
    b.page->RollbackExtension();
  }
  return nullptr;
}

// Ends in one of three placements: the screen's framebuffer, a region on a page, or a texture of
// its own. putOnAtlas is only a wish, since an image that CanBePutOnAtlas refuses still falls
// through to its own texture.
void ImageOps::Allocate(Image& image, bool putOnAtlas) {
  if (image.backend_) base::Fatal("atlas: the image is already allocated");
  State& s = CurrentState();
  if (image.screen_) {
    image.backend_ = std::make_shared<Backend>(
        Backend{restorable::NewScreenFramebufferImage(image.width_, image.height_), std::nullopt});
    return;
  }
  const int bw = image.width_ + 2 * paddingSize;
  const int bh = image.height_ + 2 * paddingSize;
  if (putOnAtlas) {
    if (s.MinSize == 0 || s.MaxSize == 0) base::Fatal("atlas: minSize or maxSize must be initialized");
    if (CanBePutOnAtlas(image)) {
      // Pages are tried oldest first, each one grown as far as it will go before the next is
      // looked at. A new page is made only when none has room.
      for (const std::shared_ptr<Backend>& b : s.Backends) {
        if (packing::Node* n = TryAlloc(*b, bw, bh)) {
          image.backend_ = b;
          image.node_ = n;
          return;
        }
      }
      const int side = NewPageSide(bw, bh, s.MinSize, s.MaxSize);
      auto b = std::make_shared<Backend>(Backend{restorable::NewImage(side, side), packing::NewPage(side, s.MaxSize)});
      // This passes false, because CanBePutOnAtlas has already turned volatile images away.
      b->restorable->SetVolatile(image.volatile_);
      s.Backends.push_back(b);
      // The new page was sized from bw and bh, so a failed allocation here means the side was
      // computed wrongly, not that space ran out.
      packing::Node* n = b->page->Alloc(bw, bh);
      if (!n) base::Fatal("atlas: Alloc result must not be nil at allocate");
      image.backend_ = std::move(b);
      image.node_ = n;
      return;
    }
  }
  auto own = restorable::NewImage(bw, bh);
  own->SetVolatile(image.volatile_);
  image.backend_ = std::make_shared<Backend>(Backend{std::move(own), std::nullopt});
}

// toPutOnAtlas_ mirrors membership in the set. The two must change together, since both this
// method and RemoveFromPutOnAtlas trust the flag and skip looking in the set.
void ImageOps::AddToPutOnAtlas(Image& image) {
  if (image.toPutOnAtlas_) return;
  CurrentState().ImagesToPutOnAtlas.insert(image.shared_from_this());
  image.toPutOnAtlas_ = true;
}

void ImageOps::RemoveFromPutOnAtlas(Image& image) {
  if (!image.toPutOnAtlas_) return;
  image.toPutOnAtlas_ = false;
  // The set may hold the last reference.
  std::shared_ptr<Image> keep = image.shared_from_this();
  CurrentState().ImagesToPutOnAtlas.erase(keep);
}

// Gives the image a texture that no other image shares, copying its region off the page if it has
// one. It also restarts the image's count as a source, so an image that keeps being drawn to
// doesn't drift back onto a page.
void ImageOps::EnsureIsolated(Image& image) {
  image.usedAsSourceCount_ = 0;
  RemoveFromPutOnAtlas(image);
  if (!image.backend_) {
    Allocate(image, false);
    return;
  }
  // A backend without a node is already a texture of one image, so nothing has to be copied.
  if (!image.node_) return;

  const packing::Rect r = image.node_->Region();
  restorable::Image& page = *image.backend_->restorable;
  const auto [sw, sh] = page.InternalSize();
  const auto fsw = static_cast<float>(sw);
  const auto fsh = static_cast<float>(sh);
  const auto x = static_cast<float>(r.x), y = static_cast<float>(r.y);
  const auto w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  std::shared_ptr<restorable::Image> own = restorable::NewImage(r.width, r.height);
  own->SetVolatile(image.volatile_);
  // Texture coordinates are fractions of the page's internal size. A region with x = 0 and width
  // 18 on a texture 1024 wide gives u0 = 0 and u1 = 18/1024, about 0.0176.
  const float u0 = x / fsw, v0 = y / fsh, u1 = (x + w) / fsw, v1 = (y + h) / fsh;
  const float vertices[] = {0, 0, u0, v0, 1, 1, 1, 1, w, 0, u1, v0, 1, 1, 1, 1,
                            0, h, u0, v1, 1, 1, 1, 1, w, h, u1, v1, 1, 1, 1, 1};
  // The destination region leaves the new texture's border cleared.
  own->DrawTriangles({.Sources = {&page}}, vertices, graphicsdriver::QuadIndices, affine::Identity(),
                     {.Mode = graphicsdriver::CompositeModeCopy, .DstRegion = {1, 1, w - 2, h - 2}});

  // Must follow the copy: this gives the region back to the page, which clears it or disposes of
  // the whole page texture. Passing false leaves the image usable, so it can take the new backend.
  Dispose(image, false);
  image.backend_ = std::make_shared<Backend>(Backend{std::move(own), std::nullopt});
  // Feeds PutBackThreshold, which decides how many frames as a source the image must serve before
  // it returns to a page.
  ++image.isolatedCount_;
}

// Checks and allocates everything the draw touches, then computes the offsets. Allocating can move
// an image or replace a page's texture, so callers read textures and their sizes only after this
// returns. With an isolated destination and source 0 at node (100, 50), the offsets are dx = dy =
// 1, ox = 101 and oy = 51.
DrawOffsets ImageOps::PrepareDraw(Image& dst, const Bindings& bindings, bool keepOnAtlas) {
  if (dst.disposed_) base::Fatal("atlas: the drawing target image must not be disposed (DrawTriangles)");
  // With keepOnAtlas false the destination ends up alone in its texture. Then the check against
  // the sources below can fail only if an image is drawn onto itself.
  if (!keepOnAtlas) {
    EnsureIsolated(dst);
  } else if (!dst.backend_) {
    Allocate(dst, true);
  }
  for (Image* src : bindings.Sources) {
    if (!src) continue;
    if (src->disposed_) base::Fatal("atlas: the drawing source image must not be disposed (DrawTriangles)");
    if (!src->backend_) Allocate(*src, true);
    // The comparison is between textures, not images, so it also rejects two different images that
    // share a page.
    if (src->backend_->restorable == dst.backend_->restorable) {
      base::Fatal("atlas: Image.DrawTriangles: source must be different from the receiver");
    }
  }

  DrawOffsets o;
  // The screen's framebuffer has no border, so its offsets stay 0.
  if (!dst.screen_) {
    RequireBackend(dst.backend_);
    o.dx = NodeX(dst.node_) + paddingSize;
    o.dy = NodeY(dst.node_) + paddingSize;
  }
  if (const Image* first = bindings.Sources[0]) {
    RequireBackend(first->backend_);
    o.ox = NodeX(first->node_) + paddingSize;
    o.oy = NodeY(first->node_) + paddingSize;
  }
  return o;
}

// Moves each vertex by the offsets, then turns the source position into a fraction of source 0's
// texture. With ox = 101 and a texture 1024 wide, source x = 0 becomes 101/1024, about 0.0986.
void ImageOps::DrawTriangles(Image& dst, const Bindings& bindings, std::span<float> vertices,
                             std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                             const DrawState& state, bool keepOnAtlas) {
  const DrawOffsets o = PrepareDraw(dst, bindings, keepOnAtlas);
  if (const Image* first = bindings.Sources[0]) {
    const auto [w, h] = first->backend_->restorable->InternalSize();
    const graphicsdriver::SideDivider byWidth(w), byHeight(h);
    for (size_t i = 0; i + VertexFloatNum <= vertices.size(); i += VertexFloatNum) {
      vertices[i] = AdjustDestinationPixel(vertices[i] + o.dx);
      vertices[i + 1] = AdjustDestinationPixel(vertices[i + 1] + o.dy);
      vertices[i + 2] = byWidth(vertices[i + 2] + o.ox);
      vertices[i + 3] = byHeight(vertices[i + 3] + o.oy);
    }
  } else {
    // Without source 0 there is no texture to measure against, so the source coordinates go down
    // unchanged.
    for (size_t i = 0; i + VertexFloatNum <= vertices.size(); i += VertexFloatNum) {
      vertices[i] = AdjustDestinationPixel(vertices[i] + o.dx);
      vertices[i + 1] = AdjustDestinationPixel(vertices[i + 1] + o.dy);
    }
  }
  SubmitDraw(dst, bindings, vertices, indices, colorM, state, o);
}

void ImageOps::DrawQuad(Image& dst, Image& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                        const DrawState& state) {
  const Bindings bindings{.Sources = {&src}};
  const DrawOffsets o = PrepareDraw(dst, bindings, false);
  const auto [w, h] = src.backend_->restorable->InternalSize();
  float vertices[4 * VertexFloatNum];
  WriteAdjustedQuad(quad, o.dx, o.dy, o.ox, o.oy, graphicsdriver::SideDivider(w), graphicsdriver::SideDivider(h),
                    vertices);
  SubmitDraw(dst, bindings, vertices, graphicsdriver::QuadIndices, colorM, state, o);
}

void ImageOps::DrawQuads(Image& dst, Image& src, std::span<const graphicsdriver::Quad> quads,
                         const affine::ColorMPtr& colorM, const DrawState& state) {
  // Returning before PrepareDraw means an empty run neither allocates the images nor moves the
  // destination off its page.
  if (quads.empty()) return;
  // The checks and allocations of the first draw leave nothing to do for
  // the others, and nothing between them moves an image.
  const DrawOffsets o = PrepareDraw(dst, {.Sources = {&src}}, false);
  const auto [w, h] = src.backend_->restorable->InternalSize();
  const graphicsdriver::SideDivider byWidth(w), byHeight(h);
  constexpr size_t chunk = 64;
  constexpr size_t quadFloats = 4 * VertexFloatNum;
  float vertices[chunk * quadFloats];
  // Quads go down in runs of at most 64, which keeps the vertices in a fixed stack buffer: 150
  // quads are sent as 64, 64 and 22.
  for (size_t first = 0; first < quads.size(); first += chunk) {
    const size_t n = std::min(chunk, quads.size() - first);
    for (size_t k = 0; k < n; ++k) {
      WriteAdjustedQuad(quads[first + k], o.dx, o.dy, o.ox, o.oy, byWidth, byHeight, vertices + k * quadFloats);
    }
    SubmitQuads(dst, src, std::span<const float>(vertices, n * quadFloats), colorM, state, o);
  }
}

DrawState ImageOps::MovedState(const DrawState& state, const Image* first, const DrawOffsets& o) {
  DrawState moved = state;
  // A source region with a zero side is passed on as it came, without an offset. The destination
  // region is moved in every case.
  if (first && moved.SrcRegion.Width != 0 && moved.SrcRegion.Height != 0) {
    moved.SrcRegion.X += o.ox;
    moved.SrcRegion.Y += o.oy;
  }
  moved.DstRegion.X += o.dx;
  moved.DstRegion.Y += o.dy;
  return moved;
}

void ImageOps::NoteSources(const Bindings& bindings) {
  for (Image* src : bindings.Sources) {
    // Only sources in a texture of their own that are allowed on a page are noted. Those already
    // on a page, and the independent, volatile, screen and oversized ones, are left out.
    if (src && !src->node_ && CanBePutOnAtlas(*src)) AddToPutOnAtlas(*src);
  }
}

void ImageOps::SubmitQuads(Image& dst, Image& src, std::span<const float> vertices, const affine::ColorMPtr& colorM,
                           const DrawState& state, const DrawOffsets& o) {
  dst.backend_->restorable->DrawQuads(*src.backend_->restorable, vertices, colorM, MovedState(state, &src, o));
  NoteSources({.Sources = {&src}});
}

void ImageOps::SubmitDraw(Image& dst, const Bindings& bindings, std::span<const float> vertices,
                          std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                          const DrawState& state, const DrawOffsets& o) {
  const Image* first = bindings.Sources[0];

  restorable::Bindings down;
  // The vertices carry source 0's coordinates only, so each further source needs its distance from
  // source 0. With source 0 at node (100, 50) and source 1 in its own texture, the distance is 1 -
  // 101 = -100 across and 1 - 51 = -50 down, plus the caller's own offset.
  if (bindings.Shader) {
    for (size_t j = 0; j + 1 < bindings.Sources.size(); ++j) {
      const Image* src = bindings.Sources[j + 1];
      if (!src) continue;
      RequireBackend(src->backend_);
      down.Offsets[j] = {NodeX(src->node_) + paddingSize - o.ox + bindings.Offsets[j][0],
                         NodeY(src->node_) + paddingSize - o.oy + bindings.Offsets[j][1]};
    }
    for (size_t i = 0; i < bindings.Sources.size(); ++i) {
      if (bindings.Sources[i]) down.Sources[i] = bindings.Sources[i]->backend_->restorable.get();
    }
    down.Shader = bindings.Shader->shader_.get();
    down.Uniforms = bindings.Uniforms;
  } else {
    // Without a shader only source 0 is passed down; further sources in the bindings are not used
    // for the draw.
    if (!first) base::Fatal("atlas: a draw without a shader needs source 0");
    down.Sources[0] = first->backend_->restorable.get();
  }

  dst.backend_->restorable->DrawTriangles(down, vertices, indices, colorM, MovedState(state, first, o));
  NoteSources(bindings);
}

// Replaces the image's whole region, border included, and restarts its count as a source. Empty
// pixels mean clear and can't be combined with a mask.
void ImageOps::ReplacePixels(Image& image, std::span<const uint8_t> pix, std::span<const uint8_t> mask) {
  State& s = CurrentState();
  if (image.disposed_) base::Fatal("atlas: the image must not be disposed at replacePixels");
  image.usedAsSourceCount_ = 0;
  RemoveFromPutOnAtlas(image);
  if (!image.backend_) {
    // An image without a backend already reads as zeros through At, so clearing it needs no
    // texture.
    if (pix.empty()) return;
    Allocate(image, true);
  }
  const packing::Rect r = BorderedRegion(image.node_, image.width_, image.height_);
  restorable::Image& texture = *image.backend_->restorable;
  if (pix.empty()) {
    if (!mask.empty()) base::Fatal("atlas: mask must be nil when pix is nil");
    texture.ClearPixels(r.x, r.y, r.width, r.height);
    return;
  }
  const size_t pw = static_cast<size_t>(r.width);
  const size_t ph = static_cast<size_t>(r.height);
  // The caller's pixels cover the image without its border. For a 16x16 image pw and ph are 18, so
  // 4 * 16 * 16 = 1024 bytes are expected, and any other length is fatal.
  const size_t want = 4 * (pw - 2) * (ph - 2);
  if (pix.size() != want) {
    base::Fatalf("atlas: len(p) must be %d but %d", static_cast<int64_t>(want), static_cast<int64_t>(pix.size()));
  }

  // The pixels inside a transparent border.
  std::span<uint8_t> bordered = s.TemporaryBuffer.Alloc(4 * pw * ph);
  // Every border byte is zeroed explicitly here and in the loop below, so the result doesn't
  // depend on what the temporary buffer held before.
  std::memset(bordered.data(), 0, 4 * pw);
  std::memset(bordered.data() + 4 * pw * (ph - 1), 0, 4 * pw);
  for (size_t row = 1; row + 1 < ph; ++row) {
    uint8_t* line = bordered.data() + 4 * pw * row;
    std::memset(line, 0, 4);
    std::memcpy(line + 4, pix.data() + 4 * (pw - 2) * (row - 1), 4 * (pw - 2));
    std::memset(line + 4 * (pw - 1), 0, 4);
  }

  std::span<const uint8_t> borderedMask;
  if (!mask.empty()) {
    // The border's bits are set, so the border is written as zeros; the
    // inner bits are the caller's.
    std::span<uint8_t> m = s.TemporaryBuffer.Alloc((pw * ph - 1) / 8 + 1);
    // The loop only ever sets bits, so the bytes must start at zero. An 18x18 region has 324 bits
    // and takes 323 / 8 + 1 = 41 bytes.
    std::memset(m.data(), 0, m.size());
    for (size_t row = 0; row < ph; ++row) {
      for (size_t col = 0; col < pw; ++col) {
        // Bits are numbered row by row over the bordered region. With pw = 18, the caller's bit 0
        // sits at row 1, column 1, so k = 19, which is bit 3 of byte 2.
        const size_t k = row * pw + col;
        bool bit = true;
        if (row > 0 && row + 1 < ph && col > 0 && col + 1 < pw) {
          bit = restorable::MaskBit(mask, (row - 1) * (pw - 2) + (col - 1));
        }
        if (bit) m[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
      }
    }
    borderedMask = m;
  }
  texture.ReplacePixels(bordered, borderedMask, r.x, r.y, r.width, r.height);
}

// x and y count from the corner of the border, so callers add paddingSize. Positions outside the
// region give zeros, which keeps a read from reaching a neighbour on the same page.
base::Result<restorable::RGBA> ImageOps::At(Image& image, graphicsdriver::Graphics& graphics, int x, int y) {
  if (!image.backend_) return restorable::RGBA{};
  const packing::Rect r = BorderedRegion(image.node_, image.width_, image.height_);
  if (x < 0 || y < 0 || x >= r.width || y >= r.height) return restorable::RGBA{};
  return image.backend_->restorable->At(graphics, r.x + x, r.y + y);
}

// Takes the image out of the put-back set and releases its placement. With markDisposed false it
// is left as if never allocated and can get a new backend; with true, later draws and pixel writes
// on it are fatal.
void ImageOps::Dispose(Image& image, bool markDisposed) {
  image.usedAsSourceCount_ = 0;
  // The image may be on its way out (the last reference is in the set).
  std::shared_ptr<Image> keep = image.shared_from_this();
  RemoveFromPutOnAtlas(image);
  if (!image.disposed_ && image.backend_) DisposePlacement(image.backend_, image.node_);
  image.backend_.reset();
  image.node_ = nullptr;
  if (markDisposed) image.disposed_ = true;
}

void ImageOps::DisposePlacement(const std::shared_ptr<Backend>& backend, packing::Node* node) {
  State& s = CurrentState();
  if (!node) {
    backend->restorable->Dispose();
    return;
  }
  // The region must be read before Free hands the node back to the page.
  const packing::Rect r = node->Region();
  backend->page->Free(node);
  if (!backend->page->IsEmpty()) {
    // Other images still use the page, so only this region is wiped; whatever is placed here next
    // then starts out transparent, border included.
    backend->restorable->ClearPixels(r.x, r.y, r.width, r.height);
    return;
  }
  // The last image has left the page, so its texture goes too. The backend must also leave
  // Backends, or Allocate would go on offering a page whose texture is disposed.
  backend->restorable->Dispose();
  auto it = std::find(s.Backends.begin(), s.Backends.end(), backend);
  if (it == s.Backends.end()) base::Fatal("atlas: backend not found at an image being disposed");
  s.Backends.erase(it);
}

// Moves an image from its own texture to a page by building the placement in a second Image and
// then taking it over. An image without a backend is simply allocated, and one already on a page
// is left alone.
base::Result<> ImageOps::PutOnAtlas(Image& image, graphicsdriver::Graphics& graphics) {
  if (!image.backend_) {
    Allocate(image, true);
    return {};
  }
  if (image.node_) return {};
  if (!CanBePutOnAtlas(image)) {
    base::Fatal("atlas: putOnAtlas cannot be called on a image that cannot be on an atlas");
  }
  std::shared_ptr<Image> moved(new Image(image.width_, image.height_, false));
  moved->volatile_ = image.volatile_;
  if (restorable::NeedsRestoring()) {
    std::vector<uint8_t> pix(4 * static_cast<size_t>(image.width_) * static_cast<size_t>(image.height_));
    size_t i = 0;
    for (int y = 0; y < image.height_; ++y) {
      for (int x = 0; x < image.width_; ++x) {
        base::Result<restorable::RGBA> c = At(image, graphics, x + paddingSize, y + paddingSize);
        // Nothing has been allocated or changed yet, so on a failed read the image keeps its own
        // texture and contents.
        if (!c) return std::unexpected(c.error());
        std::memcpy(pix.data() + i, c->data(), 4);
        i += 4;
      }
    }
    ReplacePixels(*moved, pix, {});
  } else {
    const auto w = static_cast<float>(image.width_);
    const auto h = static_cast<float>(image.height_);
    std::span<float> vertices = graphicsdriver::QuadVertices(0, 0, w, h, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1);
    // keepOnAtlas must be true here, otherwise PrepareDraw would give the new record a texture of
    // its own instead of a place on a page. The draw also notes the image as a source again, which
    // the Dispose below undoes.
    DrawTriangles(*moved, {.Sources = {&image}}, vertices, graphicsdriver::QuadIndices, affine::Identity(),
                  {.Mode = graphicsdriver::CompositeModeCopy, .DstRegion = {0, 0, w, h}}, true);
  }
  // The image takes the new record's place; the record goes without a
  // disposal of its own.
  Dispose(image, false);
  // Moving the backend out leaves the record without one, so its destructor queues no release of
  // the region the image now owns.
  image.backend_ = std::move(moved->backend_);
  image.node_ = std::exchange(moved->node_, nullptr);
  image.usedAsSourceCount_ = 0;
  image.isolatedCount_ = 0;
  return {};
}

base::Result<> ImageOps::PutImagesOnAtlas(graphicsdriver::Graphics& graphics) {
  State& s = CurrentState();
  // A copy: putting an image back draws from it, which adds it again.
  const std::vector<std::shared_ptr<Image>> images(s.ImagesToPutOnAtlas.begin(), s.ImagesToPutOnAtlas.end());
  for (const std::shared_ptr<Image>& image : images) {
    // The set holds an image at most once, so the count rises by one per call however many draws
    // used it. If putting one back fails, the call returns early with the set and its flags still
    // in place.
    ++image->usedAsSourceCount_;
    if (image->usedAsSourceCount_ >= PutBackThreshold(image->isolatedCount_)) {
      if (base::Result<> r = PutOnAtlas(*image, graphics); !r) return r;
      image->usedAsSourceCount_ = 0;
    }
  }
  // Each image counts once a frame, and again only as a source again.
  for (const std::shared_ptr<Image>& image : s.ImagesToPutOnAtlas) image->toPutOnAtlas_ = false;
  // The flags have to be reset along with the set: AddToPutOnAtlas would ignore an image that was
  // still flagged, and it would never be counted again.
  s.ImagesToPutOnAtlas.clear();
  return {};
}

// Clearing the pointer makes a second call do nothing.
void ImageOps::DisposeShader(Shader& shader) {
  if (!shader.shader_) return;
  shader.shader_->Dispose();
  shader.shader_.reset();
}

}  // namespace veskel::atlas
