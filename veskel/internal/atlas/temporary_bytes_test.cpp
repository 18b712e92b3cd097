#include "veskel/internal/atlas/temporary_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veskel::atlas {
namespace {

TEST(TemporaryBytesTest, SizesArePowersOfTwoOfAtLeastSixteen) {
  const std::pair<size_t, size_t> cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {1000, 1024}, {1024, 1024}};
  for (const auto& [n, want] : cases) EXPECT_EQ(TemporaryBytesSize(n), want) << n;
}

TEST(TemporaryBytesTest, GrowsToAtLeastDoubleAndKeepsWhatItHandedOut) {
  TemporaryBytes pool;
  std::span<uint8_t> first = pool.Alloc(10);
  EXPECT_EQ(pool.StorageLength(), 16u);
  std::fill(first.begin(), first.end(), 7);
  // 10 more do not fit 16: new storage of max(16, 2 x 16).
  std::span<uint8_t> second = pool.Alloc(10);
  EXPECT_EQ(pool.StorageLength(), 32u);
  std::fill(second.begin(), second.end(), 9);
  // A request larger than double the storage gets its own power of two.
  std::span<uint8_t> third = pool.Alloc(100);
  EXPECT_EQ(pool.StorageLength(), 128u);
  std::fill(third.begin(), third.end(), 5);
  // Bytes handed out live on in the replaced storage until it is released
  // (after the flush that uploads them).
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](uint8_t b) { return b == 7; }));
  EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](uint8_t b) { return b == 9; }));
  pool.ReleaseRetired();
  EXPECT_TRUE(std::all_of(third.begin(), third.end(), [](uint8_t b) { return b == 5; }))
      << "the current storage is kept";
}

TEST(TemporaryBytesTest, StorageIsDroppedAtTheSixtiethUnderUsedFrame) {
  TemporaryBytes pool;
  pool.Alloc(1000);
  pool.ResetAtFrameEnd();  // fully used: 1000 needs the whole 1024
  ASSERT_EQ(pool.StorageLength(), 1024u);
  for (int frame = 1; frame < TemporaryBytes::MaxNotFullyUsedTime; ++frame) {
    pool.Alloc(10);
    pool.ResetAtFrameEnd();
    ASSERT_EQ(pool.StorageLength(), 1024u) << "frame " << frame;
  }
  pool.Alloc(10);
  pool.ResetAtFrameEnd();
  EXPECT_EQ(pool.StorageLength(), 0u);
}

TEST(TemporaryBytesTest, AFullyUsedFrameStartsTheCountAgain) {
  TemporaryBytes pool;
  pool.Alloc(1000);
  for (int frame = 0; frame < 59; ++frame) pool.ResetAtFrameEnd();
  // Frame 60 uses it all again, so the count restarts.
  pool.Alloc(600);
  pool.Alloc(400);
  pool.ResetAtFrameEnd();
  for (int frame = 0; frame < 59; ++frame) pool.ResetAtFrameEnd();
  EXPECT_EQ(pool.StorageLength(), 1024u);
  pool.ResetAtFrameEnd();
  EXPECT_EQ(pool.StorageLength(), 0u);
}

}  // namespace
}  // namespace veskel::atlas
