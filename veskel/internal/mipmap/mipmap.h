// The mipmap layer: beside each image's full-size pixels it keeps lazily
// built half-scale copies (levels), and a draw that shrinks its source to
// less than half its size under linear filtering samples the matching level
// instead, so minified images are smoothed instead of aliased. Level L's
// image has the full size halved L - 1 times and holds the picture halved
// L times in its top-left part; levels stop at 6 and at 4096 pixels a side,
// and every change of the image drops them. Volatile images never get
// levels.
//
// Also the ui's image layer on top: Fill from a white 3 x 3 image in copy
// mode, and reads that turn a read error into the run's fatal error.
//
// Threads: every operation here may come from any thread. What the layer
// keeps of an image (its levels, its redraw record, what is known of its
// pixels) is read and changed across images (a write to a source sends down
// the draws other images hold back that read it, a read of an image
// replays what it holds and may build its sources' levels), so all of it,
// every image's and the holders' list, is under the layer's one lock
// (LayerLock, layer_lock.h), which each operation holds from its start to
// its end and which keeps the layers below to one thread at a time too.
//
//   auto m = mipmap::New(256, 256);
//   dst->DrawTriangles({.Sources = {m.get()}}, v, QuadIndices, colorM, state, /*canSkipMipmap=*/false);
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "veskel/internal/affine/colorm.h"
#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/graphicsdriver/draw_state.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/mipmap/layer_lock.h"
#include "veskel/internal/mipmap/redraw.h"

namespace veskel::hooks {
class FatalError;
}

namespace veskel::mipmap {

class Mipmap;
class Shader;

using Bindings = graphicsdriver::BindingsOf<Mipmap*, Shader*>;
using RGBA = buffered::RGBA;

// Highest level, and the largest side of a level image.
inline constexpr int MaxLevel = 6;
inline constexpr int MaxLevelImageSize = 4096;

// The level for drawing the quad with QuadIndices: the least of its
// triangles' edges' (LevelFromDistance), from the corners WriteQuad writes.
int QuadLevel(const graphicsdriver::Quad& q, graphicsdriver::Filter filter);

class Mipmap {
 public:
  Mipmap(const Mipmap&) = delete;
  Mipmap& operator=(const Mipmap&) = delete;
  // `screen`: the window's back buffer, whose pixels do not outlast a
  // frame, so that every draw into it goes down (redraw.h).
  explicit Mipmap(int width, int height, std::shared_ptr<buffered::Image> orig, bool screen = false)
      : width_(width), height_(height), screen_(screen), orig_(std::move(orig)) {}
  ~Mipmap();

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Draws into this image. Unless `canSkipMipmap`, a linear draw that
  // shrinks source 0 samples a level of it, with the source positions
  // divided accordingly (in place). An empty index list does nothing.
  void DrawTriangles(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                     const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state, bool canSkipMipmap);
  // DrawTriangles of one quad of `src` (graphicsdriver::Quad) with
  // QuadIndices. A draw at full size goes down as the quad itself.
  void DrawQuad(Mipmap& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                const graphicsdriver::DrawState& state, bool canSkipMipmap);
  // Whether DrawQuad of `quad` from `src` draws at full size.
  static bool DrawsAtFullSize(const Mipmap& src, const graphicsdriver::Quad& quad, graphicsdriver::Filter filter,
                              bool canSkipMipmap);
  // DrawQuad of each quad in order, every one of which draws at full size:
  // the same draws, passed down together.
  void DrawQuads(Mipmap& src, std::span<const graphicsdriver::Quad> quads, const affine::ColorMPtr& colorM,
                 const graphicsdriver::DrawState& state);
  void ReplacePixels(std::span<const uint8_t> pix, int x, int y, int width, int height);
  base::Result<RGBA> At(graphicsdriver::Graphics& graphics, int x, int y);
  void SetVolatile(bool v);
  void SetIndependent(bool independent);
  // Counts the calls that change the image's pixels (draws into it, pixel
  // uploads), held ones included: equal counts mean nothing was drawn in
  // between.
  uint64_t Writes() const;
  // Whether every pixel is known to be opaque: after pixels all opaque over
  // the whole image, or a whole-image opaque draw, and any source-over
  // draws since.
  bool KnownOpaque() const;
  // Ends the image's redraw (redraw.h): the held draws are dropped when
  // they repeated the whole last redraw, else sent down. Reading the image
  // ends it by itself; the frame's end ends every held one.
  void EndRedraw();
  // Whether the image holds draws back that read `source` (under the
  // layer's lock).
  bool HeldDrawsRead(const buffered::Image* source) const;
  // Drops the levels and releases the image; nothing is called afterwards.
  void MarkDisposed();
  base::Result<> DumpScreenshot(graphicsdriver::Graphics& graphics, const std::string& path, bool blackbg);

  // For tests and tools: the full-size image, and level `level` (>= 1) when
  // it has been built (null when not built or not buildable).
  buffered::Image* Orig() const { return orig_.get(); }
  buffered::Image* BuiltLevel(int level) const;
  // The bytes the image's redraw records keep.
  size_t RecordBytes() const;

 private:
  // EndRedraw's part under the layer's lock.
  void endRedraw();
  // The level a draw samples source 0 at (0: full size).
  static int levelFor(const Bindings& bindings, std::span<const float> vertices, std::span<const uint16_t> indices,
                      const graphicsdriver::DrawState& state, bool canSkipMipmap);
  void drawAtLevel(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                   const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state, int level);
  std::shared_ptr<buffered::Image> level(int level);
  void disposeMipmaps();

  // The redraw's part of each draw: records it and says whether it was
  // held back or already sent down from the record (true) or is the
  // caller's to send (false).
  bool recordDraw(RecordedDraw draw, std::span<const float> floats, std::span<const uint16_t> indices,
                  std::span<const graphicsdriver::Quad> quads, bool writesWhole);
  // Whether recordDraw takes a draw: cheap, so that the draw is made into
  // a RecordedDraw only when it does. A draw that reads the image itself
  // goes down at once, to the layer below's refusal.
  bool takesDraw(bool writesWhole, const Bindings& bindings) const {
    return !screen_ && (writesWhole || (redraw_ && redraw_->recording)) &&
           std::find(bindings.Sources.begin(), bindings.Sources.end(), this) == bindings.Sources.end();
  }
  // The redraw stops being recorded, what it held gone down: there is no
  // last redraw to compare the next one with, and the records' storage
  // goes.
  void stopRecording();
  RecordedDraw drawOf(DrawKind kind, const Bindings& bindings, const affine::ColorMPtr& colorM,
                      const graphicsdriver::DrawState& state, bool canSkipMipmap) const;
  // Before this image changes or goes: sources read, held draws reading it
  // sent down.
  void beforeRead(const Bindings& bindings);
  void beforeWrite();
  // A write the record cannot repeat: the redraw goes down and ends, and
  // there is no last redraw to compare with.
  void spoilRedraw();
  void stopHolding();
  // Sends draws [first, end) of the record; a first draw that the second
  // writes over whole is left out.
  void sendRecorded(size_t first, size_t end);
  // Sends or drops the deferred first draw, before draw `next` of the
  // record goes down (none: the redraw ends).
  void settleDeferred(const RecordedDraw* next);
  // Whether the draw writes every pixel whatever they held: a whole-image
  // copy, or a whole-image source-over draw of an opaque source, sampled
  // nearest inside its bounds, without colour change or transparency.
  bool overwritesWhole(const DrawRecord& rec, const RecordedDraw& d) const;
  // Keep opaque_ as a draw goes down; true for a whole-image opaque draw,
  // whose source-over is a copy bit for bit.
  bool noteTrianglesOpacity(const Bindings& bindings, std::span<const float> vertices,
                            std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                            const graphicsdriver::DrawState& state);
  bool noteQuadOpacity(const Mipmap& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                       const graphicsdriver::DrawState& state);
  // The draws themselves, as they go down.
  void sendTriangles(const Bindings& bindings, std::span<float> vertices, std::span<const uint16_t> indices,
                     const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state, bool canSkipMipmap);
  void sendQuad(Mipmap& src, const graphicsdriver::Quad& quad, const affine::ColorMPtr& colorM,
                const graphicsdriver::DrawState& state, bool canSkipMipmap);
  void sendQuads(Mipmap& src, std::span<const graphicsdriver::Quad> quads, const affine::ColorMPtr& colorM,
                 const graphicsdriver::DrawState& state);

  struct Redraw {
    DrawRecord current, last;
    bool recording = false;
    bool holding = false;
    // The first draw, a whole-image copy, waits for the next draw into the
    // image: when that one writes over it whole, it is never sent.
    bool firstDeferred = false;
    // Draws of `current` that repeat `last`'s (while holding).
    size_t matched = 0;
    bool lastValid = false;
    // version_ when `last` ended.
    uint64_t versionAtEnd = 0;
    // Whether this redraw is kept for the next one to compare with. An
    // image whose redraws differ from the last is not recorded past its
    // first differing draw, and its next `skipped` redraws not at all:
    // twice as many after each differing redraw, up to MaxSkippedRedraws.
    bool keeping = false;
    int skipped = 0;
    int skipNext = 0;

    static constexpr int MaxSkippedRedraws = 32;
    void differed() {
      skipped = skipNext;
      skipNext = std::min(std::max(2 * skipNext, 1), MaxSkippedRedraws);
    }
  };

  int width_;
  int height_;
  bool screen_ = false;
  bool volatile_ = false;
  // Every pixel is known to be opaque.
  bool opaque_ = false;
  uint64_t writes_ = 0;
  // Counts the writes sent down: the version of the pixels.
  uint64_t version_ = 0;
  std::unique_ptr<Redraw> redraw_;
  std::shared_ptr<buffered::Image> orig_;
  // Built levels; a null entry records a level that cannot be made.
  std::map<int, std::shared_ptr<buffered::Image>> imgs_;
};

class Shader {
 public:
  explicit Shader(std::shared_ptr<buffered::Shader> shader) : shader_(std::move(shader)) {}
  buffered::Shader* BufferedShader() const { return shader_.get(); }
  void MarkDisposed() { shader_->MarkDisposed(); }

 private:
  std::shared_ptr<buffered::Shader> shader_;
};

std::shared_ptr<Mipmap> New(int width, int height);
// The window's screen; only ever a destination.
std::shared_ptr<Mipmap> NewScreenFramebufferMipmap(int width, int height);
std::shared_ptr<Shader> NewShader(std::shared_ptr<const shaderir::Program> program);

// The level for drawing the source edge (sx0, sy0)-(sx1, sy1) as the
// destination edge (dx0, dy0)-(dx1, dy1): one level per halving of the
// length, 0 for anything but linear filtering, at most MaxLevel, and never
// so high that a positive source extent halves to nothing.
int LevelFromDistance(float dx0, float dy0, float dx1, float dy1, float sx0, float sy0, float sx1, float sy1,
                      graphicsdriver::Filter filter);


// Storage for the floats of `n` vertices of a draw of this layer, taken
// from the frame's vertex pool and valid until the frame's end: the public
// image writes its callers' vertices there rather than into the driver
// layer's pool itself.
std::span<float> VertexFloats(int n);
// The 32 floats of one quad (graphicsdriver::QuadVertices) in that storage.
std::span<float> QuadVertices(const graphicsdriver::Quad& q);

// Paints the rectangle (x, y, width, height) of `dst` with the straight
// colour (r, g, b, a), alpha included.
void Fill(Mipmap& dst, float r, float g, float b, float a, int x, int y, int width, int height);

// What the image layer needs of the run: the driver that reads pixels back
// and the record of the run's fatal error (the run loop sets both; until
// then the state's own record is used). The package reaches it through
// CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h). The process default
// is kept at exit, for threads that still read pixels then.
struct State {
  State();
  ~State();
  std::atomic<graphicsdriver::Graphics*> Graphics{nullptr};
  std::atomic<hooks::FatalError*> RunFatalError{nullptr};
  std::unique_ptr<hooks::FatalError> OwnFatalError;
  // The layer's lock (LayerLock): every image's state and the fields below.
  LayerLockState Layer;
  // The images holding draws back (redraw.h).
  std::vector<Mipmap*> Holders;
  // One bit (SourceBit) for each image that a draw recorded since the
  // holders were last none may read: a write to an image without its bit
  // sends nothing down and skips the search of the holders.
  uint64_t HeldSources = 0;
};
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

// Set the current state's driver and fatal-error record; TheFatalError is
// the set one, or the state's own.
void SetGraphicsDriver(graphicsdriver::Graphics* graphics);
void SetFatalError(hooks::FatalError* fatal);
hooks::FatalError& TheFatalError();
// The pixel (x, y) of `m` through the run's driver; transparent black once
// the run has a fatal error, and on a read error, which becomes it.
RGBA ReadPixel(Mipmap& m, int x, int y);

}  // namespace veskel::mipmap
