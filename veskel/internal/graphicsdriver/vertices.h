// The shared per-frame vertex pool, the quad builder and the quad indices.
//
// Every quad drawn during a frame takes its 32 floats from one pool instead
// of allocating: floats handed out stay valid and untouched until the next
// successful frame end resets the pool. Quads come from a run of floats the
// drawing thread takes from the pool at once, so most quads take no lock. The pool's block is kept from frame
// to frame and freed only after 60 frame ends of under-use, so a steady
// scene allocates nothing for vertices.
//
//   std::span<float> v = graphicsdriver::QuadVertices(0, 0, w, h, 1, 0, 0, 1, x, y, 1, 1, 1, 1);
//   image.DrawTriangles(..., v, graphicsdriver::QuadIndices, ...);
//   ...
//   graphicsdriver::LockAndResetVertices([&] { return EndFrame(); });
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "base/error.h"

namespace veskel::graphicsdriver {

// The two triangles of a quad from QuadVertices: vertices 0, 1, 2 and 1, 2, 3.
inline constexpr std::array<uint16_t, 6> QuadIndices = {0, 1, 2, 1, 2, 3};

class VerticesBackend {
 public:
  VerticesBackend();
  VerticesBackend(const VerticesBackend&) = delete;
  VerticesBackend& operator=(const VerticesBackend&) = delete;

  // `n` vertices (n * VertexFloatNum floats), valid until the next reset.
  std::span<float> Slice(int n);
  // Slice, and the pool's generation the floats belong to: it changes at
  // every reset, and no two pools ever share one.
  std::span<float> Slice(int n, uint64_t& generation);
  // The current generation; may be read without the lock.
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  // Runs the frame end `f` under the pool's lock, so no thread takes
  // vertices meanwhile, and resets the pool when it succeeded. A failing `f`
  // leaves the pool as it is and its error is returned unchanged.
  base::Result<> LockAndReset(const std::function<base::Result<>()>& f);

  // Floats in the current block (0 when it has been freed).
  size_t BlockLength() const;

 private:
  // Frame ends of under-use after which the block is freed.
  static constexpr int MaxNotFullyUsedTime = 60;

  mutable std::mutex m_;
  std::atomic<uint64_t> generation_;
  std::unique_ptr<float[]> backend_;
  size_t length_ = 0;
  // Floats of the block already handed out.
  size_t pos_ = 0;
  // Consecutive frame ends at which the block was larger than needed.
  int notFullyUsedTime_ = 0;
  // Blocks replaced during this frame: their floats were handed out and stay
  // alive until the reset.
  std::vector<std::unique_ptr<float[]>> retired_;
};

// The package's process-wide state: the vertex pool. The package reaches it
// through CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h).
struct State {
  VerticesBackend Vertices;
};
// The process default, made on first need, or the state made current.
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

// LockAndReset of the current pool.
base::Result<> LockAndResetVertices(const std::function<base::Result<>()>& f);

// Division by a texture side, as texture coordinates need it on every draw.
// A side that is a power of two (every texture's but the screen's) divides
// by multiplying with its reciprocal, which is exact there and so gives the
// same float as the division, for a fraction of its cost.
// The reciprocal of a power of two is made from its exponent, so making a
// divider costs no division either.
class SideDivider {
 public:
  explicit SideDivider(int side) : side_(static_cast<float>(side)), reciprocal_(PowerOfTwoReciprocal(side)) {}
  float operator()(float x) const { return reciprocal_ != 0 ? x * reciprocal_ : x / side_; }

  // 1 / side for a power of two (exactly 1.0f / side), else 0.
  static float PowerOfTwoReciprocal(int side) {
    if (side <= 0 || (side & (side - 1)) != 0) return 0;
    const auto exponent = static_cast<uint32_t>(127 - std::countr_zero(static_cast<unsigned>(side)));
    return std::bit_cast<float>(exponent << 23);
  }

 private:
  float side_;
  float reciprocal_;  // 0 where the side is not a power of two
};

// One quad as QuadVertices takes it: the source rectangle, the transform
// of its local coordinates and the colour scale of every vertex.
struct Quad {
  float sx0, sy0, sx1, sy1;
  float a, b, c, d, tx, ty;
  float cr, cg, cb, ca;
};

// Where the quad's corners land: corner k is the source rectangle's top
// left, top right, bottom left and bottom right in this order (QuadIndices'
// vertices). Each sum adds in one order, so every reader gets the same bits.
struct QuadCorners {
  std::array<float, 4> x, y;
};
inline QuadCorners CornersOf(const Quad& q) {
  const float w = q.sx1 - q.sx0;
  const float h = q.sy1 - q.sy0;
  const float ax = q.a * w;
  const float by = q.b * h;
  const float cx = q.c * w;
  const float dy = q.d * h;
  return {{q.tx, ax + q.tx, by + q.tx, ax + by + q.tx}, {q.ty, cx + q.ty, dy + q.ty, cx + dy + q.ty}};
}

// The 32 floats of QuadVertices for `q`, written to `out`.
inline void WriteQuad(const Quad& q, float* out) {
  const QuadCorners p = CornersOf(q);
  const float quad[32] = {
      p.x[0], p.y[0], q.sx0, q.sy0, q.cr, q.cg, q.cb, q.ca,  //
      p.x[1], p.y[1], q.sx1, q.sy0, q.cr, q.cg, q.cb, q.ca,  //
      p.x[2], p.y[2], q.sx0, q.sy1, q.cr, q.cg, q.cb, q.ca,  //
      p.x[3], p.y[3], q.sx1, q.sy1, q.cr, q.cg, q.cb, q.ca,
  };
  for (int i = 0; i < 32; ++i) out[i] = quad[i];
}

// The 4 vertices (32 floats, from the current pool) of the source
// rectangle (sx0, sy0)-(sx1, sy1) drawn through x' = a*x + b*y + tx,
// y' = c*x + d*y + ty of its local coordinates, with colour scale
// (cr, cg, cb, ca) on every vertex. Pair them with QuadIndices.
std::span<float> QuadVertices(float sx0, float sy0, float sx1, float sy1, float a, float b, float c, float d, float tx,
                              float ty, float cr, float cg, float cb, float ca);
// The same for a Quad.
std::span<float> QuadVertices(const Quad& q);

}  // namespace veskel::graphicsdriver
