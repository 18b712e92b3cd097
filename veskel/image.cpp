/*
 * Turns the public image operations into calls on the mipmap layer. An operation takes the layer
 * lock, finds the mipmap (a sub-image borrows its original's), converts the options into a quad or
 * vertices with a draw state, and passes them down. The lock comes before the lookup because
 * Dispose clears the mipmap under the same lock. In the draw calls a disposed source or shader is
 * fatal, while a disposed target makes the draw do nothing, though some argument checks run before
 * that.
 */
#include "veskel/image.h"

#include <array>
#include <climits>

#include "base/current.h"
#include "base/fatal.h"
#include "veskel/internal/bridge/colorm.h"
#include "veskel/internal/bridge/mipmap.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/shader.h"
#include "veskel/state.h"
#include "veskel/to_bytes.h"

namespace veskel {

// The public composite modes, filters and address modes are the driver's,
// value for value: a draw hands them down by a cast.
static_assert(int(CompositeModeSourceOver) == graphicsdriver::CompositeModeSourceOver);
static_assert(int(CompositeModeClear) == graphicsdriver::CompositeModeClear);
static_assert(int(CompositeModeCopy) == graphicsdriver::CompositeModeCopy);
static_assert(int(CompositeModeDestination) == graphicsdriver::CompositeModeDestination);
static_assert(int(CompositeModeDestinationOver) == graphicsdriver::CompositeModeDestinationOver);
static_assert(int(CompositeModeSourceIn) == graphicsdriver::CompositeModeSourceIn);
static_assert(int(CompositeModeDestinationIn) == graphicsdriver::CompositeModeDestinationIn);
static_assert(int(CompositeModeSourceOut) == graphicsdriver::CompositeModeSourceOut);
static_assert(int(CompositeModeDestinationOut) == graphicsdriver::CompositeModeDestinationOut);
static_assert(int(CompositeModeSourceAtop) == graphicsdriver::CompositeModeSourceAtop);
static_assert(int(CompositeModeDestinationAtop) == graphicsdriver::CompositeModeDestinationAtop);
static_assert(int(CompositeModeXor) == graphicsdriver::CompositeModeXor);
static_assert(int(CompositeModeLighter) == graphicsdriver::CompositeModeLighter);
static_assert(int(CompositeModeMultiply) == graphicsdriver::CompositeModeMultiply);
static_assert(int(CompositeModeMultiply) == graphicsdriver::CompositeModeMax);
static_assert(int(FilterNearest) == graphicsdriver::FilterNearest);
static_assert(int(FilterLinear) == graphicsdriver::FilterLinear);
static_assert(int(AddressUnsafe) == graphicsdriver::AddressUnsafe);
static_assert(int(AddressClampToZero) == graphicsdriver::AddressClampToZero);
static_assert(int(AddressRepeat) == graphicsdriver::AddressRepeat);

namespace {

base::Current<State> current;

// The largest side an image may ask for; the driver's limit is lower.
constexpr int64_t MaxSide = INT_MAX / 4;

// The matrix of a draw and the vertex colour scale.
struct ColorScale {
  // Points at the shared identity or at the caller's `made`, so it must not be used after `made`
  // is gone.
  const affine::ColorMPtr* matrix;
  float r = 1, g = 1, b = 1, a = 1;
};

// A matrix that only scales, within what vertex colours can carry, goes as
// vertex colours with the shared identity, so such draws can merge and no
// matrix is made. Any other matrix is put in `made`.
ColorScale ColorMToScale(const ColorM& cm, affine::ColorMPtr& made) {
  if (const affine::Color4* s = bridge::ScaleOf(cm)) {
    const auto [r, g, b, a] = *s;
    // Colours from 0 to 1 with an alpha of 0 or more go this way: (0.5, 1, 1, 1) becomes vertex
    // colours, while (1.5, 1, 1, 1) is sent as a matrix.
    if (!(r < 0 || g < 0 || b < 0 || a < 0 || r > 1 || g > 1 || b > 1)) return {&affine::Identity(), r, g, b, a};
  }
  made = bridge::AffineColorM(cm);
  // The scale stays at 1 here, or the colour would be applied twice, by the vertices and by the
  // matrix.
  return {&made};
}

// A region is a corner and a size, unlike the quad below, which takes two corners. Floats hold
// whole numbers exactly up to 2^24.
graphicsdriver::Region RegionOf(const Rectangle& r) {
  return {static_cast<float>(r.MinX), static_cast<float>(r.MinY), static_cast<float>(r.Dx()),
          static_cast<float>(r.Dy())};
}

// A DrawImage of the source rectangle `sb` onto an image of `dstBounds`,
// as the image layer takes it.
struct QuadDraw {
  graphicsdriver::Quad quad;
  // Borrowed in the same way as ColorScale's pointer.
  const affine::ColorMPtr* matrix;
  graphicsdriver::DrawState state;
  bool canSkipMipmap;
};

// The result points into `made`, so the caller keeps that alive until the draw is handed down. The
// determinant is the change in area: a linear draw at Scale(0.5, 0.5) has 0.25 and may use a
// smaller level. Testing against 0.999 instead of 1 lets a plain rotation, whose determinant can
// round to just under 1, still skip the levels. A mirror is negative, so a linear one does not
// skip them.
QuadDraw QuadDrawOf(const Rectangle& sb, const DrawImageOptions& op, const Rectangle& dstBounds,
                    affine::ColorMPtr& made) {
  const ColorScale cs = ColorMToScale(op.ColorM, made);
  const std::array<float, 6> e = op.GeoM.elements32();
  return {.quad = {static_cast<float>(sb.MinX), static_cast<float>(sb.MinY), static_cast<float>(sb.MaxX),
                   static_cast<float>(sb.MaxY), e[0], e[1], e[2], e[3], e[4], e[5], cs.r, cs.g, cs.b, cs.a},
          .matrix = cs.matrix,
          .state = {.Mode = static_cast<graphicsdriver::CompositeMode>(op.CompositeMode),
                    .Filter = static_cast<graphicsdriver::Filter>(op.Filter),
                    .Address = graphicsdriver::AddressUnsafe,
                    .DstRegion = RegionOf(dstBounds)},
          // Only a linear draw that shrinks may sample a smaller level.
          .canSkipMipmap = op.Filter != FilterLinear || op.GeoM.det2x2() >= 0.999};
}

// The two messages are formats that take the bad value as %d. Passing this check also means that
// the casts of width and height to int in NewImage lose nothing.
void CheckSize(int64_t width, int64_t height, const char* widthMessage, const char* heightMessage) {
  if (width <= 0) base::Fatalf(widthMessage, width);
  if (height <= 0) base::Fatalf(heightMessage, height);
  if (width > MaxSide || height > MaxSide) base::Fatalf("veskel: image size %dx%d is too big", width, height);
}

void CheckRunNotEnded() {
  if (CurrentState().RunGameEnded.load()) base::Fatal("veskel: NewImage cannot be called after RunGame finishes");
}

void CheckIndices(std::span<const Vertex> vertices, std::span<const uint16_t> indices) {
  // An empty list passes and five indices stop. With 3 vertices the highest index allowed is 2.
  if (indices.size() % 3 != 0) base::Fatal("veskel: len(indices) % 3 must be 0");
  if (indices.size() > static_cast<size_t>(graphicsdriver::IndicesNum)) base::Fatal("veskel: too many indices");
  for (uint16_t i : indices) {
    if (i >= vertices.size()) base::Fatalf("veskel: index %d is beyond the %d vertices", i, vertices.size());
  }
}

// The vertices as the layers below take them, in the image layer's vertex
// storage.
std::span<float> VertexFloats(std::span<const Vertex> vertices) {
  std::span<float> v = mipmap::VertexFloats(static_cast<int>(vertices.size()));
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vertex& p = vertices[i];
    const float f[graphicsdriver::VertexFloatNum] = {p.DstX,   p.DstY,   p.SrcX,   p.SrcY,
                                                      p.ColorR, p.ColorG, p.ColorB, p.ColorA};
    // Vertex i starts at float i * VertexFloatNum, and the order within f is the layout that the
    // layers below read.
    std::copy(std::begin(f), std::end(f), v.begin() + static_cast<std::ptrdiff_t>(i * graphicsdriver::VertexFloatNum));
  }
  return v;
}

// The sources of a custom-shader draw: every given image live and of
// `size`; their offsets from image 0, in pixels.
struct ShaderSources {
  mipmap::Bindings bindings;
  // Image 0's bounds, or a default Rectangle when there is no image 0.
  Rectangle first;
};

ShaderSources ShaderSourcesOf(const std::array<const Image*, 4>& images, std::pair<int64_t, int64_t> size,
                              const char* disposedMessage, const char* sizeMessage) {
  ShaderSources s;
  for (size_t i = 0; i < images.size(); ++i) {
    const Image* img = images[i];
    // An empty slot leaves its source unset, so the slots in use need not be next to each other.
    if (!img) continue;
    // Asked before Size, which would also stop on a disposed image but with a message that does
    // not name the draw.
    if (img->IsDisposed()) base::Fatal(disposedMessage);
    if (img->Size() != size) base::Fatal(sizeMessage);
    s.bindings.Sources[i] = bridge::MipmapOf(*img);
  }
  if (images[0]) s.first = images[0]->Bounds();
  // Offsets[k] belongs to image k + 1, as image 0 is the origin. If image 0 starts at x = 10 and
  // image 2 at x = 30, Offsets[1] has x = 20.
  for (size_t k = 0; k + 1 < images.size(); ++k) {
    if (const Image* img = images[k + 1]) {
      const Rectangle b = img->Bounds();
      s.bindings.Offsets[k] = {static_cast<float>(b.MinX) - static_cast<float>(s.first.MinX),
                               static_cast<float>(b.MinY) - static_cast<float>(s.first.MinY)};
    }
  }
  return s;
}

}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

void SetRunGameEnded(bool ended) { CurrentState().RunGameEnded.store(ended); }

// A sub-image has no mipmap of its own, so its end marks nothing. It holds a shared pointer to its
// original, which therefore lives at least as long as its sub-images.
Image::~Image() {
  if (mipmap_) mipmap_->MarkDisposed();
}

// One step is enough, since SubImage links a sub-image of a sub-image straight to the first
// original. The result is null once that original is disposed, so callers check it.
mipmap::Mipmap* Image::mipmap() const { return original_ ? original_->mipmap_.get() : mipmap_.get(); }

// Reads the flag without the layer lock; the acquire pairs with the release store in Dispose. A
// sub-image counts as disposed as soon as its original is.
bool Image::IsDisposed() const { return (original_ ? *original_ : *this).disposed_.load(std::memory_order_acquire); }

// Goes through Bounds, so asking a disposed image for its size stops the program.
std::pair<int64_t, int64_t> Image::Size() const {
  const Rectangle b = Bounds();
  return {b.Dx(), b.Dy()};
}

Rectangle Image::Bounds() const {
  if (IsDisposed()) base::Fatal("veskel: the image is already disposed");
  return bounds_;
}

RGBA Image::At(int64_t x, int64_t y) const {
  const mipmap::LayerLock lock;
  mipmap::Mipmap* m = mipmap();
  // Coordinates are those of the original, not counted from a sub-image's corner. A pixel outside
  // the bounds reads as an empty colour even where the original has one, and so does any pixel of
  // a disposed image.
  if (!m || !bounds_.Contains(x, y)) return {};
  const mipmap::RGBA c = mipmap::ReadPixel(*m, static_cast<int>(x), static_cast<int>(y));
  return {c[0], c[1], c[2], c[3]};
}

RGBA64 Image::ColorAt(int64_t x, int64_t y) const {
  const RGBA c = At(x, y);
  // 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 255 becomes 65535. Shifting right
  // by 8, as Set does, gives the byte back.
  auto wide = [](uint8_t v) { return static_cast<uint16_t>(v * 257); };
  return {wide(c.R), wide(c.G), wide(c.B), wide(c.A)};
}

void Image::Set(int64_t x, int64_t y, RGBA64 colour) {
  const mipmap::LayerLock lock;
  mipmap::Mipmap* m = mipmap();
  if (!m || !bounds_.Contains(x, y)) return;
  // Keeps the high byte without rounding, so 0x80FF is stored as 0x80.
  const uint8_t pix[4] = {static_cast<uint8_t>(colour.r >> 8), static_cast<uint8_t>(colour.g >> 8),
                          static_cast<uint8_t>(colour.b >> 8), static_cast<uint8_t>(colour.a >> 8)};
  m->ReplacePixels(pix, static_cast<int>(x), static_cast<int>(y), 1, 1);
}

void Image::Fill(RGBA64 colour) {
  float r = 0, g = 0, b = 0, a = 0;
  // The colour comes in multiplied by its alpha, and the layer below is given it divided out
  // again: r = 16384 with a = 32768 gives r = 0.5 and a of about 0.5. An alpha of 0 would divide
  // by zero, so it leaves all four at 0.
  if (colour.a != 0) {
    const auto fa = static_cast<float>(colour.a);
    r = static_cast<float>(colour.r) / fa;
    g = static_cast<float>(colour.g) / fa;
    b = static_cast<float>(colour.b) / fa;
    a = fa / 65535.0f;
  }
  const mipmap::LayerLock lock;
  mipmap::Mipmap* m = mipmap();
  // Unlike the draws, filling a disposed image stops the program, and so does Clear, which comes
  // through here.
  if (!m) base::Fatal("veskel: the image is already disposed");
  mipmap::Fill(*m, r, g, b, a, static_cast<int>(bounds_.MinX), static_cast<int>(bounds_.MinY),
               static_cast<int>(bounds_.Dx()), static_cast<int>(bounds_.Dy()));
}

void Image::Clear() { Fill({}); }

void Image::DrawImage(const Image& src, const DrawImageOptions* options) {
  const mipmap::LayerLock lock;
  mipmap::Mipmap* from = src.mipmap();
  // The source is looked at before the target, so a disposed source stops the program even when
  // the target is disposed too.
  if (!from) base::Fatal("veskel: the given image to DrawImage must not be disposed");
  mipmap::Mipmap* to = mipmap();
  if (!to) return;
  static const DrawImageOptions defaults;
  // Declared out here because d.matrix may point at it until DrawQuad has returned.
  affine::ColorMPtr made;
  const QuadDraw d = QuadDrawOf(src.bounds_, options ? *options : defaults, bounds_, made);
  to->DrawQuad(*from, d.quad, *d.matrix, d.state, d.canSkipMipmap);
}

// Draws the cells in order, as one DrawImage per cell would, but gathers neighbours that share
// their mode, filter and colour matrix and sends them down together. A cell that cannot join first
// sends off what has been gathered, so the order of drawing is kept.
void Image::DrawImageCells(const Image& src, std::span<const CellDraw> draws) {
  // Once for the run of draws.
  const mipmap::LayerLock lock;
  mipmap::Mipmap* from = src.mipmap();
  if (!from) base::Fatal("veskel: the given image to DrawImage must not be disposed");
  mipmap::Mipmap* to = mipmap();
  if (!to) return;
  // The run being gathered: draws at full size with one state and one
  // colour matrix, which the layers below take at once.
  constexpr size_t maxRun = 64;
  std::array<graphicsdriver::Quad, maxRun> run;
  size_t runLength = 0;
  affine::ColorMPtr runMatrix;
  graphicsdriver::DrawState runState;
  auto drawRun = [&] {
    // Does nothing for an empty run, so it can be called without looking at runLength first.
    if (runLength > 0) to->DrawQuads(*from, std::span(run.data(), runLength), runMatrix, runState);
    runLength = 0;
  };
  for (const CellDraw& draw : draws) {
    affine::ColorMPtr made;
    // Clipping the cell to the source's bounds keeps a draw from a sub-image away from the pixels
    // of its original around it.
    const QuadDraw d = QuadDrawOf(draw.Cell.Intersect(src.bounds_), draw.Options, bounds_, made);
    if (!mipmap::Mipmap::DrawsAtFullSize(*from, d.quad, d.state.Filter, d.canSkipMipmap)) {
      // A draw of a level may make the level's image: it goes alone.
      drawRun();
      // Comes after the gathered run, so that this cell still lands on top of the earlier ones.
      to->DrawQuad(*from, d.quad, *d.matrix, d.state, d.canSkipMipmap);
      continue;
    }
    // Only the mode and the filter differ between the states of one call.
    const bool sameState = d.state.Mode == runState.Mode && d.state.Filter == runState.Filter;
    // Matrices are compared by address, which is cheap and makes the draws with the shared
    // identity match. A hundred matching draws go down as runs of 64 and 36.
    if (runLength == maxRun || (runLength > 0 && (d.matrix->get() != runMatrix.get() || !sameState))) {
      drawRun();
    }
    if (runLength == 0) {
      // A copy of the pointer, not of its address: `made` ends with this turn of the loop, while
      // the run may go on for many more.
      runMatrix = *d.matrix;
      runState = d.state;
    }
    run[runLength++] = d.quad;
  }
  // Sends the last run, which nothing in the loop has pushed out.
  drawRun();
}

void Image::DrawTriangles(std::span<const Vertex> vertices, std::span<const uint16_t> indices, const Image& src,
                          const DrawTrianglesOptions* options) {
  // Vertex storage is the frame's: taken under the lock that the frame's
  // end waits for, it cannot outlive its frame before the draw uses it.
  const mipmap::LayerLock lock;
  mipmap::Mipmap* from = src.mipmap();
  if (!from) base::Fatal("veskel: the given image to DrawTriangles must not be disposed");
  // Checked before the target is looked at, so bad indices stop the program even if the target is
  // disposed.
  CheckIndices(vertices, indices);
  mipmap::Mipmap* to = mipmap();
  if (!to) return;
  static const DrawTrianglesOptions defaults;
  const DrawTrianglesOptions& op = options ? *options : defaults;
  std::span<float> v = VertexFloats(vertices);
  graphicsdriver::DrawState state{.Mode = static_cast<graphicsdriver::CompositeMode>(op.CompositeMode),
                                  .Filter = static_cast<graphicsdriver::Filter>(op.Filter),
                                  .Address = static_cast<graphicsdriver::Address>(op.Address),
                                  .DstRegion = RegionOf(bounds_)};
  // The other address modes need to know where the source ends, which for a sub-image is its own
  // edge and not that of the original.
  if (op.Address != AddressUnsafe) state.SrcRegion = RegionOf(src.bounds_);
  // The source region is in full-size pixels, so a clamped draw never uses
  // a level.
  const bool canSkipMipmap = op.Filter != FilterLinear || op.Address != AddressUnsafe;
  // The vertices already carry colours of their own, so the colour matrix goes down whole, without
  // the short cut that DrawImage takes.
  to->DrawTriangles({.Sources = {from}}, v, indices, bridge::AffineColorM(op.ColorM), state, canSkipMipmap);
}

void Image::DrawRectShader(int64_t width, int64_t height, const Shader& shader, const DrawRectShaderOptions* options) {
  const mipmap::LayerLock lock;
  mipmap::Mipmap* to = mipmap();
  if (!to) return;
  if (shader.IsDisposed()) base::Fatal("veskel: the given shader to DrawRectShader must not be disposed");
  static const DrawRectShaderOptions defaults;
  const DrawRectShaderOptions& op = options ? *options : defaults;
  // Each image given has to measure exactly width by height, sub-images included.
  ShaderSources s = ShaderSourcesOf(op.Images, {width, height},
                                    "veskel: the given image to DrawRectShader must not be disposed",
                                    "veskel: all the source images must be the same size with the rectangle");
  // Before taking vertex storage: a wrong uniform value stops here.
  const std::vector<std::vector<float>> uniforms = shader.convertUniforms(op.Uniforms);
  // Source coordinates start at image 0's corner: a 32x32 sub-image at (10, 20) is read from (10,
  // 20) to (42, 52).
  const auto sx = static_cast<float>(s.first.MinX);
  const auto sy = static_cast<float>(s.first.MinY);
  const std::array<float, 6> e = op.GeoM.elements32();
  std::span<float> v = mipmap::QuadVertices({sx, sy, static_cast<float>(width) + sx, static_cast<float>(height) + sy,
                                             e[0], e[1], e[2], e[3], e[4], e[5], 1, 1, 1, 1});
  s.bindings.Shader = shader.mipmap();
  s.bindings.Uniforms = uniforms;
  graphicsdriver::DrawState state{.Mode = static_cast<graphicsdriver::CompositeMode>(op.CompositeMode),
                                  .DstRegion = RegionOf(bounds_)};
  // Without image 0 there is nothing to measure a source region by, so it keeps its default.
  if (op.Images[0]) state.SrcRegion = {sx, sy, static_cast<float>(width), static_cast<float>(height)};
  to->DrawTriangles(s.bindings, v, graphicsdriver::QuadIndices, affine::Identity(), state, true);
}

void Image::DrawTrianglesShader(std::span<const Vertex> vertices, std::span<const uint16_t> indices,
                                const Shader& shader, const DrawTrianglesShaderOptions* options) {
  // Needs no image and so runs before the lock; bad indices stop the program whatever the state of
  // the target.
  CheckIndices(vertices, indices);
  const mipmap::LayerLock lock;
  mipmap::Mipmap* to = mipmap();
  if (!to) return;
  if (shader.IsDisposed()) base::Fatal("veskel: the given shader to DrawTrianglesShader must not be disposed");
  static const DrawTrianglesShaderOptions defaults;
  const DrawTrianglesShaderOptions& op = options ? *options : defaults;
  // Image 0 gives the size and the origin the others are placed by.
  const Image* first = op.Images[0];
  // The other images are checked against image 0's size and placed by its corner, so they cannot
  // be given without it.
  if (!first && (op.Images[1] || op.Images[2] || op.Images[3])) {
    base::Fatal("veskel: the source images of DrawTrianglesShader need image 0");
  }
  constexpr const char* disposed = "veskel: the given image to DrawTrianglesShader must not be disposed";
  // Has to come before the call of Size below, which would stop with the general message instead
  // of this one.
  if (first && first->IsDisposed()) base::Fatal(disposed);
  ShaderSources s = ShaderSourcesOf(op.Images, first ? first->Size() : std::pair<int64_t, int64_t>{}, disposed,
                                    "veskel: all the source images must be the same size");
  const std::vector<std::vector<float>> uniforms = shader.convertUniforms(op.Uniforms);
  std::span<float> v = VertexFloats(vertices);
  s.bindings.Shader = shader.mipmap();
  s.bindings.Uniforms = uniforms;
  graphicsdriver::DrawState state{.Mode = static_cast<graphicsdriver::CompositeMode>(op.CompositeMode),
                                  .DstRegion = RegionOf(bounds_)};
  if (first) state.SrcRegion = RegionOf(s.first);
  to->DrawTriangles(s.bindings, v, indices, affine::Identity(), state, true);
}

// Makes a view that shares the original's pixels and keeps its coordinates. On a 100x100 image,
// the rectangle from (10, 10) to (200, 50) gives bounds from (10, 10) to (100, 50). Null comes
// back for a disposed image; a rectangle that misses the bounds still gives an image.
std::shared_ptr<Image> Image::SubImage(const Rectangle& r) {
  if (IsDisposed()) return nullptr;
  std::shared_ptr<Image> sub(new Image());
  sub->bounds_ = r.Intersect(bounds_);
  // Linking to the first original keeps the chain one step long, which mipmap() and IsDisposed
  // rely on. shared_from_this needs this image to be owned by a shared_ptr, as those from NewImage
  // are.
  sub->original_ = original_ ? original_ : shared_from_this();
  return sub;
}

void Image::ReplacePixels(std::span<const uint8_t> pix) {
  const mipmap::LayerLock lock;
  mipmap::Mipmap* m = mipmap();
  if (!m) return;
  // Covers the whole bounds, so on a sub-image just its own part of the original is written.
  m->ReplacePixels(pix, static_cast<int>(bounds_.MinX), static_cast<int>(bounds_.MinY),
                   static_cast<int>(bounds_.Dx()), static_cast<int>(bounds_.Dy()));
}

void Image::Dispose() {
  // Disposing a sub-image does nothing: the pixels belong to the original, which others may still
  // be using.
  if (original_) return;
  // Under the lock, so that an operation of another thread uses the image
  // whole or finds it disposed; never waiting for a frame.
  const mipmap::LayerLock lock(mipmap::LayerAccess::Anytime);
  // A second call finds the mipmap gone and stops here.
  if (!mipmap_) return;
  disposed_.store(true, std::memory_order_release);
  // Must come before the reset, after which there is no pointer left to mark it through.
  mipmap_->MarkDisposed();
  mipmap_.reset();
}

// Holds the layer lock for the life of the object, so a run of draws is not interleaved with
// another thread's. Other threads that need the lock wait meanwhile, so a batch should not outlast
// its draws.
DrawBatch::DrawBatch() { mipmap::HoldLayerLock(); }

DrawBatch::~DrawBatch() { mipmap::ReleaseLayerLock(); }

std::shared_ptr<Image> NewImage(int64_t width, int64_t height) {
  CheckRunNotEnded();
  // Comes before the casts to int below, which rely on the range checked here.
  CheckSize(width, height, "veskel: width at NewImage must be positive but %d",
            "veskel: height at NewImage must be positive but %d");
  std::shared_ptr<Image> image(new Image());
  image->mipmap_ = mipmap::New(static_cast<int>(width), static_cast<int>(height));
  image->bounds_ = {0, 0, width, height};
  return image;
}

// Copies an Image by drawing it into a new one, and any other source by way of its bytes. The
// copy's bounds start at (0, 0), wherever those of the source began.
std::shared_ptr<Image> NewImageFromImage(const ReadableImage& source) {
  CheckRunNotEnded();
  // An Image can be drawn directly, without turning its pixels into bytes first.
  if (const auto* img = dynamic_cast<const Image*>(&source)) {
    if (img->IsDisposed()) base::Fatal("veskel: the image is already disposed");
    const auto [w, h] = img->Size();
    std::shared_ptr<Image> image = NewImage(w, h);
    image->DrawImage(*img);
    return image;
  }
  const Rectangle b = source.Bounds();
  // NewImage checks the size again, but a bad one stops here with a message that speaks of the
  // source.
  CheckSize(b.Dx(), b.Dy(), "veskel: source width at NewImageFromImage must be positive but %d",
            "veskel: source height at NewImageFromImage must be positive but %d");
  std::shared_ptr<Image> image = NewImage(b.Dx(), b.Dy());
  const ImageBytes bytes = ImageToBytes(source);
  image->ReplacePixels(bytes.bytes);
  return image;
}

}  // namespace veskel
