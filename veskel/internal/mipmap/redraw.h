// The record of an image's redraw: the draws made into it since a draw that
// wrote every one of its pixels regardless of what they held (a whole-image
// draw in copy mode, as a fill is), kept until the image is next read.
//
// An image redrawn frame after frame with the same draws from sources that
// have not changed ends each redraw with the pixels it already holds. Its
// Mipmap therefore holds the draws of a redraw back while they repeat the
// last redraw's one by one: when the image is read (drawn from, its pixels
// read) or the frame ends with every draw repeated, nothing is drawn;
// at the first draw that differs, or when the image is read after a part of
// the last redraw only, the held draws go down in their order, and the rest
// of the redraw goes down as it comes, no longer recorded. An image whose
// redraw differed is likely to differ again: after its second differing
// redraw its next one goes down unrecorded, and after each further one
// twice as many (up to 32), until a redraw repeats the last one whole. A held draw never sees a source
// changed after it: a source about to change first sends down every held
// draw that reads it.
//
// A source is known by its full-size image (kept alive by the record, so
// that no other image can take its place) and the count of writes sent
// down to it, which a redraw held and dropped leaves as it was.
//
// Threads: a record, the holders' list and the state of the images they
// name are read and changed only under the mipmap layer's one lock
// (LayerLock, layer_lock.h), which every operation of the layer holds for its
// whole length: a write on one thread to a source that another thread's
// images hold draws of sends those draws down, in order, before the write,
// and a read on any thread replays what the image holds. The functions
// below are called with it held; EndHeldRedraws takes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/graphicsdriver/draw_state.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::mipmap {

class Mipmap;

// One source of a recorded draw as it was at the draw.
struct SourceKey {
  std::shared_ptr<buffered::Image> Image;
  uint64_t Version = 0;
  bool Volatile = false;

  bool operator==(const SourceKey&) const = default;
};

// The call a draw came as.
enum class DrawKind : uint8_t { Triangles, Quad, Quads };

// One draw into the image: the call it came as, its values and where its
// floats, indices and quads lie in the record's lists.
struct RecordedDraw {
  DrawKind Kind = DrawKind::Triangles;
  std::array<Mipmap*, graphicsdriver::ShaderImageNum> Sources{};
  std::array<SourceKey, graphicsdriver::ShaderImageNum> Keys{};
  affine::ColorMPtr ColorM;
  graphicsdriver::DrawState State;
  graphicsdriver::SourceOffsets Offsets{};
  bool CanSkipMipmap = false;
  size_t FloatsBegin = 0, FloatsEnd = 0;
  size_t IndicesBegin = 0, IndicesEnd = 0;
  size_t QuadsBegin = 0, QuadsEnd = 0;
};

class DrawRecord {
 public:
  // Appends a draw; `draw`'s ranges are set here.
  void Add(RecordedDraw draw, std::span<const float> floats, std::span<const uint16_t> indices,
           std::span<const graphicsdriver::Quad> quads);
  size_t Size() const { return draws_.size(); }
  // The floats of its vertices and quads.
  size_t FloatCount() const { return floats_.size() + quads_.size() * (sizeof(graphicsdriver::Quad) / sizeof(float)); }
  const RecordedDraw& Draw(size_t i) const { return draws_[i]; }
  std::span<const float> Floats(const RecordedDraw& d) const {
    return std::span(floats_).subspan(d.FloatsBegin, d.FloatsEnd - d.FloatsBegin);
  }
  std::span<const uint16_t> Indices(const RecordedDraw& d) const {
    return std::span(indices_).subspan(d.IndicesBegin, d.IndicesEnd - d.IndicesBegin);
  }
  std::span<const graphicsdriver::Quad> Quads(const RecordedDraw& d) const {
    return std::span(quads_).subspan(d.QuadsBegin, d.QuadsEnd - d.QuadsBegin);
  }
  // Whether draw i of this record and draw j of `other` are the same draw:
  // the same call with equal values, bit for bit, from the same sources in
  // the same state.
  bool SameDraw(size_t i, const DrawRecord& other, size_t j) const;
  // Whether any draw reads `source`.
  bool Reads(const buffered::Image* source) const;
  // Empties the record, keeping its storage for the next redraw.
  void Clear();
  // Empties the record and lets its storage go.
  void Release();
  // The bytes its storage takes.
  size_t Bytes() const;

 private:
  std::vector<RecordedDraw> draws_;
  std::vector<float> floats_;
  std::vector<uint16_t> indices_;
  std::vector<graphicsdriver::Quad> quads_;
  // The distinct sources read, for Reads.
  std::vector<const buffered::Image*> sources_;
};

// Whether a draw writes every pixel of a width x height image regardless of
// its content: copy mode, no even-odd rule, a destination region over the
// whole image and one axis-aligned quad (QuadIndices' vertices) covering it.
bool WritesWholeImage(std::span<const float> vertices, std::span<const uint16_t> indices,
                      const graphicsdriver::DrawState& state, int width, int height);
bool WritesWholeImage(const graphicsdriver::Quad& quad, const graphicsdriver::DrawState& state, int width,
                      int height);

// The images of the current mipmap state that hold draws back.
void AddHolder(Mipmap* m);
void RemoveHolder(Mipmap* m);
// Notes the sources of a draw about to be recorded, which a holder's draws
// may then read (State::HeldSources).
void NoteRecordedSources(const RecordedDraw& draw);
// Sends down the held draws of every other image that read `source`,
// before `source` changes.
void ReleaseReadersOf(const Mipmap& source, const buffered::Image* sourceImage);
// At a frame's end: every image that holds draws back ends its redraw (a
// held draw must reach the frame it was made in).
void EndHeldRedraws();

}  // namespace veskel::mipmap
