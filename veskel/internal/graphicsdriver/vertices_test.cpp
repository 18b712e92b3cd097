/*
 * Checks the floats the quad builder writes, the vertex pool's growth, reset and freeing, and the
 * side divider against plain division. The quad tests that compare addresses or reset the pool
 * first put a fresh state in place, because QuadVertices draws from the current state's pool; the
 * VerticesBackend tests each own a pool directly. Much of the checking is by address: a span that
 * starts where an earlier one did shows a reset, and one 32 floats further on shows that the pool
 * only moved forward.
 */
#include "veskel/internal/graphicsdriver/vertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "base/testing.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicsdriver {
namespace {

base::Result<> Succeed() { return {}; }

// std::span has no operator==, so spans are copied into vectors to be compared.
std::vector<float> Floats(std::span<const float> v) { return {v.begin(), v.end()}; }

TEST(QuadVerticesTest, IdentityMatrix) {
  const std::span<float> v = QuadVertices(0, 0, 4, 3, 1, 0, 0, 1, 10, 20, 0.25f, 0.5f, 0.75f, 1);
  const std::vector<float> expected = {
      10, 20, 0, 0, 0.25f, 0.5f, 0.75f, 1,
      14, 20, 4, 0, 0.25f, 0.5f, 0.75f, 1,
      10, 23, 0, 3, 0.25f, 0.5f, 0.75f, 1,
      14, 23, 4, 3, 0.25f, 0.5f, 0.75f, 1,
  };
  EXPECT_EQ(Floats(v), expected);
}

TEST(QuadVerticesTest, ShearedMatrixUsesLocalCoordinates) {
  // Source (2, 1)-(6, 4): w = 4, h = 3; a = 2, b = 0.5, c = -1, d = 3.
  const std::span<float> v = QuadVertices(2, 1, 6, 4, 2, 0.5f, -1, 3, 100, 200, 1, 1, 1, 1);
  // Only the size (4, 3) is transformed: a*w = 8, c*w = -4, b*h = 1.5 and d*h = 9, which puts the
  // last corner at (109.5, 205). Were the source origin (2, 1) transformed too, every corner would
  // shift by (4.5, 1).
  const std::vector<float> expected = {
      100,             200,            2, 1, 1, 1, 1, 1,
      100 + 8,         200 - 4,        6, 1, 1, 1, 1, 1,
      100 + 1.5f,      200 + 9,        2, 4, 1, 1, 1, 1,
      100 + 8 + 1.5f,  200 - 4 + 9,    6, 4, 1, 1, 1, 1,
  };
  EXPECT_EQ(Floats(v), expected);
}

TEST(QuadVerticesTest, TakesItsFloatsFromTheCurrentStatesPool) {
  SetCurrentState(nullptr);
  // Gives the process pool a block, so that the length compared at the end is not just 0.
  QuadVertices(0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1);
  const size_t processLength = CurrentState().Vertices.BlockLength();
  base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
  ASSERT_EQ(fresh->Vertices.BlockLength(), 0u);
  const std::span<float> v = QuadVertices(0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1);
  EXPECT_GT(fresh->Vertices.BlockLength(), 0u);
  EXPECT_TRUE(fresh->Vertices.LockAndReset(Succeed));
  EXPECT_EQ(fresh->Vertices.Slice(4).data(), v.data());  // the fresh pool's block handed out again
  // The quad and the reset above went to the fresh pool and must have left the process pool's
  // block alone.
  SetCurrentState(nullptr);
  EXPECT_EQ(CurrentState().Vertices.BlockLength(), processLength);
  SetCurrentState(&*fresh);
}

std::span<float> UnitQuad() { return QuadVertices(0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1); }

bool Overlap(std::span<const float> a, std::span<const float> b) {
  // The ranges are half-open: spans that only touch, such as floats 0-31 and 32-63, do not
  // overlap.
  return a.data() < b.data() + b.size() && b.data() < a.data() + a.size();
}

TEST(QuadVerticesTest, AResetHandsOutTheBlockFromItsStartAgain) {
  base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
  const std::span<float> first = UnitQuad();
  // Moves the pool past the first quad, so the address match below can only come from the reset.
  UnitQuad();
  ASSERT_TRUE(fresh->Vertices.LockAndReset(Succeed));
  EXPECT_EQ(UnitQuad().data(), first.data());
  // A failed frame end keeps every float handed out.
  const std::span<float> before = UnitQuad();
  ASSERT_FALSE(fresh->Vertices.LockAndReset([]() -> base::Result<> { return base::Fail(base::Error::New("atlas: flush failed")); }));
  EXPECT_EQ(UnitQuad().data(), before.data() + 32);
}

TEST(QuadVerticesTest, QuadsNeverShareFloatsWithSlicesOrEachOther) {
  base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
  // 300 quads take 9600 floats and the 43 slices 24 each, far more than a first block of 1024.
  // Nothing resets the pool, so every span collected here stays valid for the comparison.
  std::vector<std::span<float>> taken;
  // Past one block, so a quad's run of floats crosses into a new block.
  for (int i = 0; i < 300; i++) {
    taken.push_back(UnitQuad());
    if (i % 7 == 0) taken.push_back(fresh->Vertices.Slice(3));
  }
  for (size_t i = 0; i < taken.size(); i++) {
    for (size_t j = i + 1; j < taken.size(); j++) {
      ASSERT_FALSE(Overlap(taken[i], taken[j])) << "spans " << i << " and " << j;
    }
  }
  // The last i, 299, is no multiple of 7, so the last span is a quad. Its corner (1, 1) with
  // source (1, 1) and colour scale 1 makes eight ones.
  EXPECT_EQ(Floats(taken.back().subspan(24)), std::vector<float>(8, 1.0f));  // the last quad's far corner, untouched
}

TEST(QuadVerticesTest, ThreadsDrawingAtOnceNeverShareFloats) {
  base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
  constexpr int kQuads = 500;
  std::vector<std::span<float>> a, b;
  // x is the quad's tx and so its first float, which marks the thread that wrote it.
  auto draw = [](std::vector<std::span<float>>& out, float x) {
    for (int i = 0; i < kQuads; i++) out.push_back(QuadVertices(0, 0, 1, 1, 1, 0, 0, 1, x, 0, 1, 1, 1, 1));
  };
  std::thread other([&] { draw(b, 2); });
  draw(a, 1);
  // Until the join, the other thread may still be growing b and writing its floats.
  other.join();
  for (const auto& p : a) {
    for (const auto& q : b) ASSERT_FALSE(Overlap(p, q));
  }
  // Each thread's floats still hold what it wrote.
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](const auto& v) { return v[0] == 1; }));
  EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](const auto& v) { return v[0] == 2; }));
}

TEST(SideDividerTest, GivesTheDivisionsFloatForEverySide) {
  // 3, 1000 and 6000 take the division, the rest the reciprocal. For 1 << 30 the exponent is 127 -
  // 30 = 97, which encodes 2^-30.
  const int sides[] = {1, 2, 3, 16, 1000, 1024, 4096, 6000, 16384, 1 << 30};
  const float values[] = {0.0f, -0.0f, 0.5f, 1.0f / 3, 33.3f, -7.25f, 1e-40f, 3e38f, 1e30f, 16383.999f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
  for (int side : sides) {
    const SideDivider divide(side);
    for (float x : values) {
      const float want = x / static_cast<float>(side);
      const float got = divide(x);
      // Compares bits because == would accept 0.0 for -0.0. NaN is tested separately below, as its
      // payload bits need not match.
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << x << " / " << side;
    }
    EXPECT_TRUE(std::isnan(divide(std::numeric_limits<float>::quiet_NaN()))) << side;
  }
}

TEST(VerticesBackendTest, FirstBlockSizes) {
  {
    VerticesBackend pool;
    EXPECT_EQ(pool.Slice(4).size(), 32u);
    EXPECT_EQ(pool.BlockLength(), 1024u);
  }
  {
    VerticesBackend pool;
    // 200 * 8 = 1600 floats do not fit in 1024, so the first block is already 2048.
    EXPECT_EQ(pool.Slice(200).size(), 1600u);
    EXPECT_EQ(pool.BlockLength(), 2048u);
  }
}

TEST(VerticesBackendTest, GrowingKeepsEarlierFloats) {
  VerticesBackend pool;
  const std::span<float> early = pool.Slice(125);  // 1000 of 1024 floats
  std::fill(early.begin(), early.end(), 7.0f);
  // 1000 + 32 = 1032 floats exceed 1024, so this slice starts a new block. The old one is retired
  // rather than freed, which keeps `early` valid.
  const std::span<float> fresh = pool.Slice(4);
  EXPECT_EQ(pool.BlockLength(), 2048u);
  // A new block from its start: the next slice follows right behind.
  EXPECT_EQ(pool.Slice(1).data(), fresh.data() + 32);
  EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](float f) { return f == 0; }));
  std::fill(fresh.begin(), fresh.end(), 9.0f);
  EXPECT_TRUE(std::all_of(early.begin(), early.end(), [](float f) { return f == 7.0f; }));
}

TEST(VerticesBackendTest, ResetHandsOutTheBlockAgain) {
  VerticesBackend pool;
  const float* first = pool.Slice(4).data();
  pool.Slice(4);
  ASSERT_TRUE(pool.LockAndReset(Succeed));
  EXPECT_EQ(pool.Slice(4).data(), first);
}

TEST(VerticesBackendTest, FailingFrameEndLeavesThePool) {
  VerticesBackend pool;
  const float* first = pool.Slice(4).data();
  const base::Error failure = base::Error::New("atlas: flush failed");
  const base::Result<> result = pool.LockAndReset([&]() -> base::Result<> { return base::Fail(failure); });
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().Is(failure));
  EXPECT_EQ(result.error().Message(), "atlas: flush failed");
  // Not reset: the floats handed out stay in use.
  EXPECT_EQ(pool.Slice(4).data(), first + 32);
}

// Frames of `floats` floats each, every one ended successfully.
void RunFrames(VerticesBackend& pool, int frames, int floats) {
  for (int i = 0; i < frames; i++) {
    pool.Slice(floats / VertexFloatNum);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(pool.LockAndReset(Succeed));
  }
}

TEST(VerticesBackendTest, UnderUsedBlockIsFreedAfterSixtyFrames) {
  VerticesBackend pool;
  RunFrames(pool, 1, 4096);
  ASSERT_EQ(pool.BlockLength(), 4096u);
  // The first frame filled the block, so under-use is counted from here, and 59 frame ends are one
  // too few to free it.
  RunFrames(pool, 59, 1024);
  EXPECT_EQ(pool.BlockLength(), 4096u);
  RunFrames(pool, 1, 1024);  // the 60th frame end of under-use
  EXPECT_EQ(pool.BlockLength(), 0u);
  EXPECT_EQ(pool.Slice(1).size(), 8u);
  // The new block is sized for this slice, not like the 4096 one before it.
  EXPECT_EQ(pool.BlockLength(), 1024u);
}

// The 2056 floats are just over 2048, so that frame needs the 4096 block and sets the count back
// to 0. Without that, 30 + 59 = 89 frame ends of under-use would have freed it.
TEST(VerticesBackendTest, FullerFrameRestartsTheCount) {
  VerticesBackend pool;
  RunFrames(pool, 1, 4096);
  RunFrames(pool, 30, 1024);
  RunFrames(pool, 1, 2056);  // needs 4096 again
  RunFrames(pool, 59, 1024);
  EXPECT_EQ(pool.BlockLength(), 4096u);
  RunFrames(pool, 1, 1024);
  EXPECT_EQ(pool.BlockLength(), 0u);
}

}  // namespace
}  // namespace veskel::graphicsdriver
