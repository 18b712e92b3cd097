/*
 * Records draws and other graphics commands and plays them into a driver at a flush. Each draw
 * appends its vertices and indices to two shared lists and either grows the last command or pushes
 * a new one, so the lists are in command order. Indices are rebased to their batch while queuing,
 * and the flush cuts batches again by the same two limits, so both sides must agree on where a
 * batch starts. A successful flush pools draw records, empties the lists and zeroes the batch
 * counters.
 */
#include "base/fatal.h"
#include "veskel/internal/graphicscommand/commands.h"
#include "base/current.h"
#include "veskel/internal/graphicscommand/rendering_thread.h"
#include "veskel/internal/graphicscommand/state.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicscommand {

using graphicsdriver::IndicesNum;
using graphicsdriver::MaxVertexFloatsPerBatch;
using graphicsdriver::VertexFloatNum;

// A command that is no draw also ends merging: the next draw finds it at the back and starts a new
// command, which keeps the order.
void CommandQueue::Enqueue(std::unique_ptr<Command> command) { commands_.push_back(std::move(command)); }

// Bindings and state are taken by value because offsets and source region are converted in place
// below. Vertex counts in this queue are counts of floats, not of whole vertices.
void CommandQueue::EnqueueDrawTrianglesCommand(Image* dst, Bindings bindings, std::span<const float> vertices,
                                               std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                                               graphicsdriver::DrawState state) {
  if (indices.size() > static_cast<size_t>(IndicesNum)) {
    base::Fatalf(
        "graphicscommand: len(indices) must be <= graphics.IndicesNum but not at EnqueueDrawTrianglesCommand: "
        "len(indices): %d, graphics.IndicesNum: %d",
        static_cast<int>(indices.size()), IndicesNum);
  }

  // A draw that does not fit the batch starts a new one and never merges.
  const bool split = splitBatchFor(vertices.size(), indices.size());
  // The new floats land directly behind those of the last draw, which is why a merge further down
  // needs nothing but larger counts.
  const size_t firstVertex = vertices_.size();
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  appendToBatch(indices, vertices.size());

  // The offsets and the source region in texture coordinates of source 0;
  // the vertices are already converted by the atlas. Zeros stay as they
  // are, so a draw that has none but zeros (every DrawImage) skips this.
  graphicsdriver::Region& region = state.SrcRegion;
  bool anyToConvert = region.X != 0 || region.Y != 0 || region.Width != 0 || region.Height != 0;
  for (const auto& offset : bindings.Offsets) anyToConvert = anyToConvert || offset[0] != 0 || offset[1] != 0;
  Image* src = bindings.Sources[0];
  // Without source 0 there is no size to convert by, and the values stay as given.
  if (src && anyToConvert) {
    const auto [w, h] = src->InternalSize();
    const graphicsdriver::SideDivider byWidth(w), byHeight(h);
    for (auto& offset : bindings.Offsets) {
      offset[0] = byWidth(offset[0]);
      offset[1] = byHeight(offset[1]);
    }
    region.X = byWidth(region.X);
    region.Y = byHeight(region.Y);
    region.Width = byWidth(region.Width);
    region.Height = byHeight(region.Height);
  }

  // After a split the last command belongs to the previous batch; growing it would put indices
  // rebased for the new batch into the old one.
  if (!split && !commands_.empty()) {
    DrawTrianglesCommand* last = commands_.back()->AsDrawTriangles();
    if (last && last->CanMergeWithDrawTrianglesCommand(vertices_, dst, bindings, vertices, *colorM, state)) {
      last->NumVertices += vertices.size();
      last->NumIndices += static_cast<int>(indices.size());
      return;
    }
  }

  pushDrawTrianglesCommand(dst, bindings, colorM, state, firstVertex, vertices.size(), indices.size());
}

// Queues a run of quads with one binding and state, with the same outcome as one draw call per
// quad but with the merge test made at most once. The list must hold whole quads: on the fast path
// all floats are appended, while counts and indices cover whole quads only.
void CommandQueue::EnqueueQuads(Image* dst, const Bindings& bindings, std::span<const float> vertices,
                                const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state) {
  constexpr size_t quadFloats = 4 * VertexFloatNum;
  const graphicsdriver::Region& region = state.SrcRegion;
  bool anyToConvert = region.X != 0 || region.Y != 0 || region.Width != 0 || region.Height != 0;
  for (const auto& offset : bindings.Offsets) anyToConvert = anyToConvert || offset[0] != 0 || offset[1] != 0;
  // Offsets and regions are converted draw by draw; an even-odd draw's
  // merge depends on its own vertices.
  if (anyToConvert || state.EvenOdd) {
    for (size_t at = 0; at + quadFloats <= vertices.size(); at += quadFloats) {
      EnqueueDrawTrianglesCommand(dst, bindings, vertices.subspan(at, quadFloats), graphicsdriver::QuadIndices,
                                  colorM, state);
    }
    return;
  }
  const size_t start = vertices_.size();
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  // The run's indices are written in place: six a quad, each rebased to its
  // batch as appendToBatch would.
  constexpr size_t quadIndices = graphicsdriver::QuadIndices.size();
  const size_t quads = vertices.size() / quadFloats;
  indices_.resize(indices_.size() + quads * quadIndices);
  // Points at the first of the new index slots. It stays valid through the loop because nothing
  // there grows indices_ again.
  uint16_t* index = indices_.data() + indices_.size() - quads * quadIndices;
  DrawTrianglesCommand* into = nullptr;
  for (size_t at = 0; at + quadFloats <= vertices.size(); at += quadFloats) {
    const bool split = splitBatchFor(quadFloats, quadIndices);
    // The base is read after a possible split and before the counters grow. In a fresh batch the
    // first quad gets base 0, the second 4 and the third 8.
    const auto base = static_cast<uint16_t>(tmpNumVertexFloats_ / VertexFloatNum);
    for (uint16_t i : graphicsdriver::QuadIndices) *index++ = static_cast<uint16_t>(i + base);
    tmpNumVertexFloats_ += quadFloats;
    tmpNumIndices_ += quadIndices;
    if (!split) {
      // The first quad merges as any draw would; every later one finds the
      // command the one before it went into, made or merged with this very
      // state.
      if (!into && !commands_.empty()) {
        DrawTrianglesCommand* last = commands_.back()->AsDrawTriangles();
        if (last && last->CanMergeWithDrawTrianglesCommand(vertices_, dst, bindings, vertices.subspan(at, quadFloats),
                                                           *colorM, state)) {
          into = last;
        }
      }
      if (into) {
        into->NumVertices += quadFloats;
        into->NumIndices += static_cast<int>(quadIndices);
        continue;
      }
    }
    // Reached by a quad that opens a batch or finds nothing to merge with. Later quads then go
    // into this command until the next split.
    into = pushDrawTrianglesCommand(dst, bindings, colorM, state, start + at, quadFloats, quadIndices);
  }
}

// Must be asked before a draw is counted. A draw that exactly fills a limit still fits. On a split
// the counters restart at zero, so the draw's indices are rebased from 0; one with more floats
// than the limit gets a batch of its own, since whatever follows splits again.
bool CommandQueue::splitBatchFor(size_t numVertexFloats, size_t numIndices) {
  if (tmpNumVertexFloats_ + numVertexFloats <= static_cast<size_t>(MaxVertexFloatsPerBatch) &&
      tmpNumIndices_ + numIndices <= static_cast<size_t>(IndicesNum)) {
    return false;
  }
  tmpNumVertexFloats_ = 0;
  tmpNumIndices_ = 0;
  return true;
}

// With 8 vertices already in the batch, index 2 is stored as 10. The caller must have settled the
// split first, as the base comes from the counters.
void CommandQueue::appendToBatch(std::span<const uint16_t> indices, size_t numVertexFloats) {
  // Rebased to the vertices already in the batch, in 16-bit arithmetic.
  const auto base = static_cast<uint16_t>(tmpNumVertexFloats_ / VertexFloatNum);
  // Appended one by one: growing the list first would fill it with zeros
  // only to overwrite them.
  for (uint16_t index : indices) indices_.push_back(static_cast<uint16_t>(index + base));
  tmpNumVertexFloats_ += numVertexFloats;
  tmpNumIndices_ += indices.size();
}

// Builds the command from a pooled or new record. dst must not be null, while missing sources and
// a missing shader are stored as null.
DrawTrianglesCommand* CommandQueue::pushDrawTrianglesCommand(Image* dst, const Bindings& bindings,
                                                             const affine::ColorMPtr& colorM,
                                                             const graphicsdriver::DrawState& state,
                                                             size_t firstVertex, size_t numVertices,
                                                             size_t numIndices) {
  std::unique_ptr<DrawTrianglesCommand> c = newDrawTrianglesCommand();
  // The shared references keep images and shader alive until the flush has run the command and
  // released it.
  c->Dst = dst->shared_from_this();
  for (size_t i = 0; i < bindings.Sources.size(); i++) {
    Image* src = bindings.Sources[i];
    c->Sources[i] = src ? src->shared_from_this() : nullptr;
  }
  c->Shader = bindings.Shader ? bindings.Shader->shared_from_this() : nullptr;
  c->Offsets = bindings.Offsets;
  // Assigned in place, so a pooled record's lists keep their capacity.
  const graphicsdriver::Uniforms uniforms = bindings.Uniforms;
  // The values are copied since the command runs only at the flush.
  c->Uniforms.resize(uniforms.size());
  for (size_t i = 0; i < uniforms.size(); i++) c->Uniforms[i].assign(uniforms[i].begin(), uniforms[i].end());
  c->ColorM = colorM;
  c->State = state;
  c->FirstVertex = firstVertex;
  c->NumVertices = numVertices;
  c->NumIndices = static_cast<int>(numIndices);
  DrawTrianglesCommand* pushed = c.get();
  commands_.push_back(std::move(c));
  return pushed;
}

// A pooled record still carries the counts, state and uniforms of its former draw;
// pushDrawTrianglesCommand overwrites them all.
std::unique_ptr<DrawTrianglesCommand> CommandQueue::newDrawTrianglesCommand() {
  if (drawTrianglesCommandPool_.empty()) return std::make_unique<DrawTrianglesCommand>();
  std::unique_ptr<DrawTrianglesCommand> c = std::move(drawTrianglesCommandPool_.back());
  drawTrianglesCommandPool_.pop_back();
  return c;
}

// Returns the index behind the last draw that can go with the one at first, or first + 1 when
// there is no run. Any other command ends it: for draw, draw, replace, draw the result from 0 is
// at most 2.
size_t CommandQueue::runEndFrom(size_t first, size_t end) const {
  const DrawTrianglesCommand* head = commands_[first]->AsDrawTriangles();
  if (!head || !head->CanRun()) return first + 1;
  size_t next = first + 1;
  while (next < end) {
    const DrawTrianglesCommand* draw = commands_[next]->AsDrawTriangles();
    if (!draw || !head->RunsWith(*draw)) break;
    next++;
  }
  return next;
}

void CommandQueue::AwaitFlush(std::shared_ptr<Image> image) { awaitingFlush_.push_back(std::move(image)); }

base::Result<> CommandQueue::Flush(graphicsdriver::Graphics& graphics) {
  // After every command queued so far: none of them reads an image whose
  // uploads still wait, since each use sends them first.
  for (const std::shared_ptr<Image>& image : awaitingFlush_) {
    // The flag is cleared before the uploads are sent, and the list only after all images are
    // done.
    image->awaitsFlush_ = false;
    image->resolveBufferedReplacePixels();
  }
  awaitingFlush_.clear();
  return RunOnRenderingThread([&] {
    base::Result<> flushed = FlushHere(graphics);
    CurrentState().LastFlushFailed = !flushed;
    return flushed;
  });
}

// Runs on the rendering thread. An error returns at once with commands, vertices and indices still
// queued.
base::Result<> CommandQueue::FlushHere(graphicsdriver::Graphics& graphics) {
  if (commands_.empty()) return {};
  if (base::Result<> result = graphics.Begin(); !result) return result;

  // A driver that draws runs of draws with their own source regions gets
  // them as one call each.
  auto* runner = dynamic_cast<graphicsdriver::RunDrawer*>(&graphics);
  bool present = false;
  size_t vertexStart = 0;
  size_t indexStart = 0;
  for (size_t first = 0; first < commands_.size();) {
    // Collect one batch.
    size_t numVertices = 0;
    size_t numIndices = 0;
    size_t end = first;
    // Commands that are no draws join the batch without counting against its limits.
    for (; end < commands_.size(); end++) {
      const DrawTrianglesCommand* draw = commands_[end]->AsDrawTriangles();
      if (!draw) continue;
      if (draw->NumIndices > IndicesNum) {
        base::Fatalf(
            "graphicscommand: dtc.NumIndices() must be <= graphics.IndicesNum but not at Flush: "
            "dtc.NumIndices(): %d, graphics.IndicesNum: %d",
            draw->NumIndices, IndicesNum);
      }
      // The test against first lets a single draw through even when it exceeds the vertex limit
      // alone. The cuts fall where splitBatchFor made them: a draw that did not fit then cannot
      // fit now, as merging has only made its command larger.
      if (end > first && (numVertices + draw->NumVertices > static_cast<size_t>(MaxVertexFloatsPerBatch) ||
                          numIndices + draw->NumIndices > static_cast<size_t>(IndicesNum))) {
        break;
      }
      numVertices += draw->NumVertices;
      numIndices += draw->NumIndices;
      // One draw to the screen anywhere in the queue is enough to present at the end.
      if (draw->Dst->IsScreen()) present = true;
    }

    // A batch of nothing but uploads, disposals and the like has no indices and sets no vertices.
    if (numIndices > 0) {
      const std::span<const float> vertices(vertices_.data() + vertexStart, numVertices);
      const std::span<const uint16_t> indices(indices_.data() + indexStart, numIndices);
      if (base::Result<> result = graphics.SetVertices(vertices, indices); !result) return result;
    }

    // Counts indices from the start of the batch, because SetVertices received only the batch's
    // part of the list.
    int indexOffset = 0;
    for (size_t i = first; i < end;) {
      const size_t runEnd = runner ? runEndFrom(i, end) : i + 1;
      if (runEnd - i >= 2) {
        runDraws_.clear();
        for (size_t k = i; k < runEnd; k++) {
          const DrawTrianglesCommand* draw = commands_[k]->AsDrawTriangles();
          // Each draw brings its own index count and source region; everything else is taken from
          // the first draw of the run.
          runDraws_.push_back({draw->NumIndices, draw->State.SrcRegion});
        }
        if (base::Result<> result = commands_[i]->AsDrawTriangles()->ExecRun(*runner, runDraws_, indexOffset);
            !result) {
          return result;
        }
        for (const graphicsdriver::RunDraw& d : runDraws_) indexOffset += d.IndexLen;
        i = runEnd;
        continue;
      }
      if (base::Result<> result = commands_[i]->Exec(graphics, indexOffset); !result) return result;
      // The offset advances even when Exec skipped the draw, since its indices are still in the
      // list.
      if (const DrawTrianglesCommand* draw = commands_[i]->AsDrawTriangles()) indexOffset += draw->NumIndices;
      i++;
    }
    // Moves past the vertices of the batch too, including those of draws without indices.
    vertexStart += numVertices;
    indexStart += numIndices;
    first = end;
  }

  if (base::Result<> result = graphics.End(present); !result) return result;

  for (std::unique_ptr<Command>& command : commands_) {
    DrawTrianglesCommand* draw = command->AsDrawTriangles();
    // Records beyond the pool's limit stay owned by commands_ and are freed by the clear below.
    if (!draw || drawTrianglesCommandPool_.size() >= MaxPooledDrawCommands) continue;
    draw->Release();
    // Ownership passes from the command list to the pool, leaving a null entry that the clear
    // removes.
    drawTrianglesCommandPool_.emplace_back(static_cast<DrawTrianglesCommand*>(command.release()));
  }
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  // Must go together with emptying the lists: the next draw is the first of a batch and needs base
  // 0.
  tmpNumVertexFloats_ = 0;
  tmpNumIndices_ = 0;
  return {};
}

namespace {
base::Current<State> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

}  // namespace veskel::graphicscommand
