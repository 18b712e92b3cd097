/*
 * Checks the CPU-side pixel records on their own, with no graphics driver: what At answers after
 * whole writes, masked writes and clears, and which message a wrong length gives. The tests use
 * tiny rectangles of solid colours, so the colour read back tells which write won. A pixel that no
 * record knows reads as nullopt, while a cleared pixel inside a surviving record reads as four
 * zero bytes.
 */
#include "veskel/internal/restorable/pixels.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/fatal.h"

namespace veskel::restorable {
namespace {

std::vector<uint8_t> Solid(int pixels, RGBA c) {
  std::vector<uint8_t> v;
  for (int i = 0; i < pixels; ++i) v.insert(v.end(), c.begin(), c.end());
  return v;
}

constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kZero{0, 0, 0, 0};

TEST(PixelsRecordsTest, LaterRecordsWinAndInnerOnesAreDropped) {
  PixelsRecords p;
  p.AddOrReplace(Solid(16, kRed), {0, 0, 4, 4});
  p.AddOrReplace(Solid(4, kGreen), {1, 1, 3, 3});
  EXPECT_EQ(p.At(0, 0), kRed);
  EXPECT_EQ(p.At(2, 2), kGreen);
  EXPECT_EQ(p.At(4, 0), std::nullopt);
  // Covering everything drops both older records.
  p.AddOrReplace(Solid(16, kZero), {0, 0, 4, 4});
  EXPECT_EQ(p.At(2, 2), kZero);
  p.Clear({0, 0, 4, 4});
  EXPECT_TRUE(p.empty());
}

TEST(PixelsRecordsTest, MaskedPixelsMergeIntoTheSameRectangle) {
  PixelsRecords p;
  // Pixels 0 and 2 of a 4 x 1 row are known (bits 0 and 2).
  p.AddWithMask(Solid(4, kRed), std::vector<uint8_t>{0b0101}, {0, 0, 4, 1});
  EXPECT_EQ(p.At(0, 0), kRed);
  EXPECT_EQ(p.At(1, 0), std::nullopt);
  // Mask 0b0011 names pixels 0 and 1: pixel 0 is overwritten, pixel 1 becomes known, pixel 2 keeps
  // its red from the first write and pixel 3 stays unknown.
  p.AddWithMask(Solid(4, kGreen), std::vector<uint8_t>{0b0011}, {0, 0, 4, 1});
  EXPECT_EQ(p.At(0, 0), kGreen);
  EXPECT_EQ(p.At(1, 0), kGreen);
  EXPECT_EQ(p.At(2, 0), kRed);
  EXPECT_EQ(p.At(3, 0), std::nullopt);
}

TEST(PixelsRecordsTest, ClearingPartOfARecordZeroesThatPart) {
  PixelsRecords p;
  p.AddOrReplace(Solid(12, kRed), {0, 0, 4, 3});
  // The cleared rectangle reaches past the record on the right: just x 1 to 3 of row 1 lies in
  // both, so 9 of the 12 pixels stay red.
  p.Clear({1, 1, 10, 2});
  EXPECT_EQ(p.At(0, 1), kRed);
  EXPECT_EQ(p.At(1, 1), kZero);
  EXPECT_EQ(p.At(3, 1), kZero);
  EXPECT_EQ(p.At(3, 2), kRed);
}

TEST(PixelsRecordsTest, WrongLengthStopsTheProgram) {
  PixelsRecords p;
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {std::vector<uint8_t>(15), "restorable: len(pixels) must be 4*2*2 = 16 but 15"},
      {{}, "restorable: len(pixels) must be 4*2*2 = 16 but 0 (nil)"},
  };
  for (const auto& [pix, message] : cases) {
    try {
      p.AddOrReplace(pix, {0, 0, 2, 2});
      ADD_FAILURE() << "no panic";
    } catch (const base::Panic& panic) {
      EXPECT_EQ(panic.message(), message);
    }
  }
}

}  // namespace
}  // namespace veskel::restorable
