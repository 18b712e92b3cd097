#include "veskel/internal/graphicsdriver/vertices.h"

#include <algorithm>

#include "base/current.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicsdriver {
namespace {

constexpr size_t kMinBlockLength = 1024;

// 1024, doubled while less than `n`.
size_t BlockLengthFor(size_t n) {
  size_t length = kMinBlockLength;
  while (length < n) length *= 2;
  return length;
}

// Generations of every pool of the process, so a thread's run of floats is
// never taken for one of another pool made at the same address.
std::atomic<uint64_t> lastGeneration{0};

uint64_t NextGeneration() { return lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1; }

// Vertices a thread takes from the pool at once for its quads.
constexpr int kQuadRunVertices = 64;

// The drawing thread's run of floats for quads: from pool generation
// `generation`, floats [next, end) not yet handed out. Plain data, so
// thread_local costs nothing to set up in either build.
struct QuadRun {
  uint64_t generation = 0;
  float* next = nullptr;
  float* end = nullptr;
};
thread_local QuadRun quadRun;

}  // namespace

VerticesBackend::VerticesBackend() : generation_(NextGeneration()) {}

std::span<float> VerticesBackend::Slice(int n) {
  uint64_t generation = 0;
  return Slice(n, generation);
}

std::span<float> VerticesBackend::Slice(int n, uint64_t& generation) {
  std::lock_guard lock(m_);
  generation = generation_.load(std::memory_order_relaxed);
  const size_t need = static_cast<size_t>(n) * VertexFloatNum;
  if (length_ < pos_ + need) {
    // A fresh block; the old one keeps the floats already handed out.
    const size_t length = std::max(BlockLengthFor(need), 2 * length_);
    if (backend_) retired_.push_back(std::move(backend_));
    backend_ = std::make_unique<float[]>(length);
    length_ = length;
    pos_ = 0;
  }
  std::span<float> floats(backend_.get() + pos_, need);
  pos_ += need;
  return floats;
}

base::Result<> VerticesBackend::LockAndReset(const std::function<base::Result<>()>& f) {
  std::lock_guard lock(m_);
  if (base::Result<> result = f(); !result) return result;

  if (length_ > BlockLengthFor(pos_)) {
    notFullyUsedTime_ = std::min(notFullyUsedTime_ + 1, MaxNotFullyUsedTime);
  } else {
    notFullyUsedTime_ = 0;
  }
  if (notFullyUsedTime_ == MaxNotFullyUsedTime && length_ > 0) {
    backend_.reset();
    length_ = 0;
    notFullyUsedTime_ = 0;
  }
  retired_.clear();
  pos_ = 0;
  generation_.store(NextGeneration(), std::memory_order_release);
  return {};
}

size_t VerticesBackend::BlockLength() const {
  std::lock_guard lock(m_);
  return length_;
}

namespace {
base::Current<State> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

base::Result<> LockAndResetVertices(const std::function<base::Result<>()>& f) {
  return CurrentState().Vertices.LockAndReset(f);
}

std::span<float> QuadVertices(float sx0, float sy0, float sx1, float sy1, float a, float b, float c, float d, float tx,
                              float ty, float cr, float cg, float cb, float ca) {
  return QuadVertices(Quad{sx0, sy0, sx1, sy1, a, b, c, d, tx, ty, cr, cg, cb, ca});
}

std::span<float> QuadVertices(const Quad& q) {
  VerticesBackend& pool = CurrentState().Vertices;
  QuadRun& run = quadRun;
  constexpr size_t quadFloats = 4 * VertexFloatNum;
  if (run.generation != pool.Generation() || static_cast<size_t>(run.end - run.next) < quadFloats) {
    const std::span<float> floats = pool.Slice(kQuadRunVertices, run.generation);
    run.next = floats.data();
    run.end = floats.data() + floats.size();
  }
  const std::span<float> v(run.next, quadFloats);
  run.next += quadFloats;
  WriteQuad(q, v.data());
  return v;
}

}  // namespace veskel::graphicsdriver
