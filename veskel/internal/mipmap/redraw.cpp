#include "veskel/internal/mipmap/redraw.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "veskel/internal/mipmap/mipmap.h"

namespace veskel::mipmap {

void DrawRecord::Add(RecordedDraw draw, std::span<const float> floats, std::span<const uint16_t> indices,
                     std::span<const graphicsdriver::Quad> quads) {
  draw.FloatsBegin = floats_.size();
  floats_.insert(floats_.end(), floats.begin(), floats.end());
  draw.FloatsEnd = floats_.size();
  draw.IndicesBegin = indices_.size();
  indices_.insert(indices_.end(), indices.begin(), indices.end());
  draw.IndicesEnd = indices_.size();
  draw.QuadsBegin = quads_.size();
  quads_.insert(quads_.end(), quads.begin(), quads.end());
  draw.QuadsEnd = quads_.size();
  for (const SourceKey& key : draw.Keys) {
    if (key.Image && std::find(sources_.begin(), sources_.end(), key.Image.get()) == sources_.end()) {
      sources_.push_back(key.Image.get());
    }
  }
  draws_.push_back(std::move(draw));
}

namespace {

template <typename T>
bool SameBits(std::span<const T> a, std::span<const T> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

bool SameColorM(const affine::ColorMPtr& a, const affine::ColorMPtr& b) {
  if (a == b) return true;
  return a && b && a->Equals(*b);
}

}  // namespace

bool DrawRecord::SameDraw(size_t i, const DrawRecord& other, size_t j) const {
  const RecordedDraw& a = draws_[i];
  const RecordedDraw& b = other.draws_[j];
  if (a.Kind != b.Kind || a.CanSkipMipmap != b.CanSkipMipmap || a.Keys != b.Keys || !(a.State == b.State)) {
    return false;
  }
  if (std::memcmp(a.Offsets.data(), b.Offsets.data(), sizeof a.Offsets) != 0) return false;
  if (!SameBits(Floats(a), other.Floats(b)) || !SameBits(Indices(a), other.Indices(b))) return false;
  if (!SameBits(Quads(a), other.Quads(b))) return false;
  return SameColorM(a.ColorM, b.ColorM);
}

bool DrawRecord::Reads(const buffered::Image* source) const {
  return std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

void DrawRecord::Clear() {
  draws_.clear();
  floats_.clear();
  indices_.clear();
  quads_.clear();
  sources_.clear();
}

void DrawRecord::Release() { *this = DrawRecord(); }

size_t DrawRecord::Bytes() const {
  return draws_.capacity() * sizeof(RecordedDraw) + floats_.capacity() * sizeof(float) +
         indices_.capacity() * sizeof(uint16_t) + quads_.capacity() * sizeof(graphicsdriver::Quad) +
         sources_.capacity() * sizeof(const buffered::Image*);
}

namespace {

bool RegionCovers(const graphicsdriver::Region& r, int width, int height) {
  return r.X <= 0 && r.Y <= 0 && r.X + r.Width >= static_cast<float>(width) &&
         r.Y + r.Height >= static_cast<float>(height);
}

// Corners in QuadIndices' order: top left, top right, bottom left, bottom
// right of an axis-aligned rectangle over (0, 0)-(width, height).
bool CornersCover(const std::array<float, 4>& x, const std::array<float, 4>& y, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (x[0] != x[2] || x[1] != x[3] || y[0] != y[1] || y[2] != y[3]) return false;
  const float x0 = std::min(x[0], x[1]), x1 = std::max(x[0], x[1]);
  const float y0 = std::min(y[0], y[2]), y1 = std::max(y[0], y[2]);
  return x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h;
}

bool CopiesOverWhole(const graphicsdriver::DrawState& state, int width, int height) {
  return state.Mode == graphicsdriver::CompositeModeCopy && !state.EvenOdd &&
         RegionCovers(state.DstRegion, width, height);
}

// One quad of QuadIndices' vertices over the whole image, its corners'
// positions in x and y and its source positions in u and v.
struct QuadGeometry {
  std::array<float, 4> x, y, u, v, alpha;
};

std::optional<QuadGeometry> QuadOf(std::span<const float> vertices, std::span<const uint16_t> indices) {
  using graphicsdriver::VertexFloatNum;
  if (vertices.size() != 4 * VertexFloatNum || !std::ranges::equal(indices, graphicsdriver::QuadIndices)) {
    return std::nullopt;
  }
  QuadGeometry g;
  for (size_t k = 0; k < 4; ++k) {
    g.x[k] = vertices[k * VertexFloatNum];
    g.y[k] = vertices[k * VertexFloatNum + 1];
    g.u[k] = vertices[k * VertexFloatNum + 2];
    g.v[k] = vertices[k * VertexFloatNum + 3];
    g.alpha[k] = vertices[k * VertexFloatNum + 7];
  }
  return g;
}

std::optional<QuadGeometry> QuadOf(const graphicsdriver::Quad& q) {
  if (q.b != 0 || q.c != 0) return std::nullopt;
  const graphicsdriver::QuadCorners p = graphicsdriver::CornersOf(q);
  return QuadGeometry{p.x, p.y, {q.sx0, q.sx1, q.sx0, q.sx1}, {q.sy0, q.sy0, q.sy1, q.sy1}, {q.ca, q.ca, q.ca, q.ca}};
}

// Whether every texel the quad samples of an opaque source is opaque: the
// corners' source positions lie inside the rectangle sampling keeps to
// (the whole image, or the source region where the address mode clamps to
// transparent black outside it); repeating inside a region of the image
// only ever samples the image.
bool SamplesOpaqueOnly(const Mipmap& src, const QuadGeometry& quad, const graphicsdriver::DrawState& state) {
  float x0 = 0, y0 = 0, x1 = static_cast<float>(src.Width()), y1 = static_cast<float>(src.Height());
  if (state.Address != graphicsdriver::AddressUnsafe) {
    const graphicsdriver::Region& r = state.SrcRegion;
    if (!(r.Width > 0 && r.Height > 0 && r.X >= x0 && r.Y >= y0 && r.X + r.Width <= x1 && r.Y + r.Height <= y1)) {
      return false;
    }
    if (state.Address == graphicsdriver::AddressRepeat) return true;
    x0 = r.X, y0 = r.Y, x1 = r.X + r.Width, y1 = r.Y + r.Height;
  }
  for (size_t k = 0; k < 4; ++k) {
    if (!(quad.u[k] >= x0 && quad.v[k] >= y0 && quad.u[k] <= x1 && quad.v[k] <= y1)) return false;
  }
  return true;
}

bool WritesOpaqueWhole(const Mipmap* src, const std::optional<QuadGeometry>& quad, const affine::ColorMPtr& colorM,
                       const graphicsdriver::DrawState& state, int width, int height) {
  if (!quad || !src || !src->KnownOpaque()) return false;
  if (state.Mode != graphicsdriver::CompositeModeCopy && state.Mode != graphicsdriver::CompositeModeSourceOver) {
    return false;
  }
  if (state.EvenOdd || state.Filter != graphicsdriver::FilterNearest || !colorM->IsIdentity() ||
      !RegionCovers(state.DstRegion, width, height) || !CornersCover(quad->x, quad->y, width, height)) {
    return false;
  }
  for (size_t k = 0; k < 4; ++k) {
    if (quad->alpha[k] != 1) return false;
  }
  return SamplesOpaqueOnly(*src, *quad, state);
}

}  // namespace

bool WritesWholeImage(std::span<const float> vertices, std::span<const uint16_t> indices,
                      const graphicsdriver::DrawState& state, int width, int height) {
  using graphicsdriver::VertexFloatNum;
  if (!CopiesOverWhole(state, width, height)) return false;
  if (vertices.size() != 4 * VertexFloatNum || !std::ranges::equal(indices, graphicsdriver::QuadIndices)) {
    return false;
  }
  std::array<float, 4> x, y;
  for (size_t k = 0; k < 4; ++k) {
    x[k] = vertices[k * VertexFloatNum];
    y[k] = vertices[k * VertexFloatNum + 1];
  }
  return CornersCover(x, y, width, height);
}

bool WritesWholeImage(const graphicsdriver::Quad& quad, const graphicsdriver::DrawState& state, int width,
                      int height) {
  if (!CopiesOverWhole(state, width, height) || quad.b != 0 || quad.c != 0) return false;
  const graphicsdriver::QuadCorners p = graphicsdriver::CornersOf(quad);
  return CornersCover(p.x, p.y, width, height);
}

namespace {

// The bit of State::HeldSources for an image: one of 64, from its address.
uint64_t SourceBit(const buffered::Image* image) {
  return uint64_t{1} << ((reinterpret_cast<uintptr_t>(image) * uint64_t{0x9E3779B97F4A7C15}) >> 58);
}

}  // namespace

void NoteRecordedSources(const RecordedDraw& draw) {
  uint64_t bits = 0;
  for (const SourceKey& key : draw.Keys) {
    if (key.Image) bits |= SourceBit(key.Image.get());
  }
  if (bits) CurrentState().HeldSources |= bits;
}

void AddHolder(Mipmap* m) { CurrentState().Holders.push_back(m); }

void RemoveHolder(Mipmap* m) {
  State& s = CurrentState();
  std::erase(s.Holders, m);
  // No holder is left to read what was noted; a record made from here on
  // notes its sources again before it holds.
  if (s.Holders.empty()) s.HeldSources = 0;
}

void ReleaseReadersOf(const Mipmap& source, const buffered::Image* sourceImage) {
  State& s = CurrentState();
  if (s.Holders.empty() || !sourceImage || (s.HeldSources & SourceBit(sourceImage)) == 0) return;
  // Ending a redraw takes its image out of the list.
  std::vector<Mipmap*> readers;
  for (Mipmap* m : s.Holders) {
    if (m != &source && m->HeldDrawsRead(sourceImage)) readers.push_back(m);
  }
  for (Mipmap* m : readers) m->EndRedraw();
}

void EndHeldRedraws() {
  const LayerLock lock(LayerAccess::Anytime);
  State& s = CurrentState();
  if (s.Holders.empty()) return;
  const std::vector<Mipmap*> holders = s.Holders;
  for (Mipmap* m : holders) m->EndRedraw();
}

}  // namespace veskel::mipmap

namespace veskel::mipmap {
namespace {

// A redraw longer than this is not kept: an image drawn onto frame after
// frame without being read would grow its record for ever.
constexpr size_t MaxRecordedDraws = 1 << 16;
constexpr size_t MaxRecordedFloats = size_t{1} << 22;

}  // namespace

RecordedDraw Mipmap::drawOf(DrawKind kind, const Bindings& bindings, const affine::ColorMPtr& colorM,
                            const graphicsdriver::DrawState& state, bool canSkipMipmap) const {
  RecordedDraw d{.Kind = kind, .ColorM = colorM, .State = state, .Offsets = bindings.Offsets,
                 .CanSkipMipmap = canSkipMipmap};
  if (screen_) return d;  // never recorded
  for (size_t i = 0; i < bindings.Sources.size(); ++i) {
    Mipmap* src = bindings.Sources[i];
    if (!src) continue;
    d.Sources[i] = src;
    d.Keys[i] = {src->orig_, src->version_, src->volatile_};
  }
  return d;
}

void Mipmap::beforeRead(const Bindings& bindings) {
  for (Mipmap* src : bindings.Sources) {
    if (src && src->redraw_ && src->redraw_->recording) src->endRedraw();
  }
}

void Mipmap::beforeWrite() { ReleaseReadersOf(*this, orig_.get()); }

bool Mipmap::HeldDrawsRead(const buffered::Image* source) const {
  return redraw_ && (redraw_->holding || redraw_->firstDeferred) && redraw_->current.Reads(source);
}

bool Mipmap::recordDraw(RecordedDraw draw, std::span<const float> floats, std::span<const uint16_t> indices,
                        std::span<const graphicsdriver::Quad> quads, bool writesWhole) {
  if (screen_) return false;
  if (writesWhole) {
    // Whatever the image held before is written over: a new redraw. A
    // redraw that is still only its deferred first draw is let go unsent,
    // and the last one stays: the image still holds its pixels.
    if (redraw_ && redraw_->firstDeferred && redraw_->current.Size() == 1) {
      redraw_->firstDeferred = false;
      redraw_->recording = false;
      RemoveHolder(this);
    }
    endRedraw();
    if (!redraw_) redraw_ = std::make_unique<Redraw>();
    Redraw& r = *redraw_;
    r.current.Clear();
    NoteRecordedSources(draw);
    r.current.Add(std::move(draw), floats, indices, quads);
    r.recording = true;
    r.keeping = r.skipped == 0;
    if (!r.keeping) r.skipped--;
    const bool comparable = r.keeping && r.lastValid && r.versionAtEnd == version_ && r.last.Size() > 0;
    r.holding = comparable && r.current.SameDraw(0, r.last, 0);
    if (comparable && !r.holding) {
      r.keeping = false;
      r.differed();
    }
    r.matched = r.holding ? 1 : 0;
    // Not held: the copy waits for the next draw, which may write it over.
    r.firstDeferred = !r.holding;
    AddHolder(this);
    return true;
  }
  if (!redraw_ || !redraw_->recording) return false;
  Redraw& r = *redraw_;
  NoteRecordedSources(draw);
  r.current.Add(std::move(draw), floats, indices, quads);
  if (r.current.Size() > MaxRecordedDraws || r.current.FloatCount() > MaxRecordedFloats) {
    // Sends down what was held, this draw included, and forgets the redraw.
    const bool held = r.holding;
    if (held) {
      stopHolding();
      sendRecorded(0, r.current.Size());
    }
    stopRecording();
    return held;
  }
  if (r.firstDeferred) settleDeferred(&r.current.Draw(r.current.Size() - 1));
  if (!r.keeping) {
    // Only the first draw's deferral needed the record.
    stopRecording();
    return false;
  }
  if (!r.holding) return false;
  const size_t k = r.current.Size() - 1;
  if (k < r.last.Size() && r.current.SameDraw(k, r.last, k)) {
    r.matched++;
    return true;
  }
  // The first draw that differs: the held ones go down before it, and it
  // and the rest of the redraw as they come, unrecorded: an image whose
  // draws changed is likely to change again, and recording each of its
  // draws costs about as much as sending it.
  stopHolding();
  sendRecorded(0, r.current.Size());
  stopRecording();
  r.differed();
  return true;
}

void Mipmap::stopRecording() {
  Redraw& r = *redraw_;
  r.recording = false;
  r.lastValid = false;
  // Nothing is compared with either record until the next redraw starts
  // one anew.
  r.current.Release();
  r.last.Release();
}

void Mipmap::EndRedraw() {
  const LayerLock lock;
  endRedraw();
}

void Mipmap::endRedraw() {
  if (!redraw_ || !redraw_->recording) return;
  Redraw& r = *redraw_;
  if (r.firstDeferred) settleDeferred(nullptr);
  if (r.holding) {
    stopHolding();
    // Held to the end and every draw of the last redraw repeated: the
    // pixels are the last redraw's already.
    if (r.matched != r.last.Size()) {
      sendRecorded(0, r.current.Size());
    } else {
      r.skipNext = 0;
    }
  }
  r.recording = false;
  std::swap(r.current, r.last);
  // The older record's storage serves the next redraw, unless it is far
  // larger than this one needed: an image whose redraws shrank keeps no
  // more than twice what its last redraw took.
  if (r.current.Bytes() > 2 * r.last.Bytes()) {
    r.current.Release();
  } else {
    r.current.Clear();
  }
  r.lastValid = true;
  r.versionAtEnd = version_;
}

void Mipmap::spoilRedraw() {
  if (!redraw_ || !redraw_->recording) return;
  Redraw& r = *redraw_;
  if (r.firstDeferred) settleDeferred(nullptr);
  if (r.holding) {
    stopHolding();
    sendRecorded(0, r.current.Size());
  }
  stopRecording();
}

void Mipmap::stopHolding() {
  redraw_->holding = false;
  redraw_->firstDeferred = false;
  RemoveHolder(this);
}

void Mipmap::settleDeferred(const RecordedDraw* next) {
  const DrawRecord& rec = redraw_->current;
  redraw_->firstDeferred = false;
  RemoveHolder(this);
  if (!next || !overwritesWhole(rec, *next)) sendRecorded(0, 1);
}

bool Mipmap::overwritesWhole(const DrawRecord& rec, const RecordedDraw& d) const {
  switch (d.Kind) {
    case DrawKind::Triangles:
      return WritesWholeImage(rec.Floats(d), rec.Indices(d), d.State, width_, height_) ||
             WritesOpaqueWhole(d.Sources[0], QuadOf(rec.Floats(d), rec.Indices(d)), d.ColorM, d.State, width_,
                               height_);
    case DrawKind::Quad:
      return WritesWholeImage(rec.Quads(d).front(), d.State, width_, height_) ||
             WritesOpaqueWhole(d.Sources[0], QuadOf(rec.Quads(d).front()), d.ColorM, d.State, width_, height_);
    case DrawKind::Quads:
      return false;
  }
  return false;
}

bool Mipmap::noteTrianglesOpacity(const Bindings& bindings, std::span<const float> vertices,
                                  std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                                  const graphicsdriver::DrawState& state) {
  if (bindings.Shader) {
    opaque_ = false;
    return false;
  }
  if (WritesOpaqueWhole(bindings.Sources[0], QuadOf(vertices, indices), colorM, state, width_, height_)) {
    opaque_ = true;
    return true;
  }
  if (state.Mode != graphicsdriver::CompositeModeSourceOver) opaque_ = false;
  return false;
}

bool Mipmap::noteQuadOpacity(const Mipmap& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                             const graphicsdriver::DrawState& state) {
  if (WritesOpaqueWhole(&src, QuadOf(quad), colorM, state, width_, height_)) {
    opaque_ = true;
    return true;
  }
  if (state.Mode != graphicsdriver::CompositeModeSourceOver) opaque_ = false;
  return false;
}

void Mipmap::sendRecorded(size_t first, size_t end) {
  const DrawRecord& rec = redraw_->current;
  if (first == 0 && end > 1 && overwritesWhole(rec, rec.Draw(1))) first = 1;
  for (size_t i = first; i < end; ++i) {
    const RecordedDraw& d = rec.Draw(i);
    switch (d.Kind) {
      case DrawKind::Triangles: {
        const std::span<const float> floats = rec.Floats(d);
        std::span<float> v = VertexFloats(static_cast<int>(floats.size() / graphicsdriver::VertexFloatNum));
        std::copy(floats.begin(), floats.end(), v.begin());
        const Bindings bindings{.Sources = d.Sources, .Offsets = d.Offsets};
        sendTriangles(bindings, v, rec.Indices(d), d.ColorM, d.State, d.CanSkipMipmap);
        break;
      }
      case DrawKind::Quad:
        sendQuad(*d.Sources[0], rec.Quads(d).front(), d.ColorM, d.State, d.CanSkipMipmap);
        break;
      case DrawKind::Quads:
        sendQuads(*d.Sources[0], rec.Quads(d), d.ColorM, d.State);
        break;
    }
  }
}

}  // namespace veskel::mipmap
