#include "veskel/internal/atlas/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.h"

namespace veskel::atlas {
namespace {

TEST(AdjustDestinationPixelTest, SnapsToTheSixteenthGrid) {
  struct Case {
    float x;
    float want;
  };
  const Case cases[] = {
      {10.0f, 10.0f},      {10.1f, 10.0f},      {10.2f, 10.3125f}, {10.5f, 10.6875f},
      {10.8f, 10.6875f},   {10.9f, 11.0f},      {-0.1f, 0.0f},     {-0.5f, -0.3125f},
      {-1.0f, -1.0f},      {0.1875f, 0.3125f},  {0.8125f, 1.0f},   {0.18749f, 0.0f},
      {1023.49f, 1023.3125f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustDestinationPixel(c.x), c.want) << "x = " << c.x;
  }
  EXPECT_TRUE(std::isnan(AdjustDestinationPixel(std::numeric_limits<float>::quiet_NaN())));
}

TEST(NewPageSideTest, DoublesFromTheMinimumAndKeepsToTheLimit) {
  struct Case {
    int borderedWidth, borderedHeight, minSize, maxSize, want;
  };
  const Case cases[] = {
      {1024, 1024, 1024, 16384, 1024},  // a 1022 x 1022 image
      {1025, 1025, 1024, 16384, 2048},  // a 1023 x 1023 image
      {10, 3000, 1024, 16384, 4096},
      {16384, 2, 1024, 16384, 16384},
      // A limit that is not 1024 x 2^k: the page stops at the limit
      // instead of passing it (4096 here).
      {2502, 2502, 1024, 3000, 3000},
      {2000, 10, 1024, 3000, 2048},
      // A limit below 1024: pages never exceed it.
      {10, 10, 1024, 512, 512},
      {512, 512, 1024, 512, 512},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NewPageSide(c.borderedWidth, c.borderedHeight, c.minSize, c.maxSize), c.want)
        << c.borderedWidth << " x " << c.borderedHeight << " up to " << c.maxSize;
  }
}

TEST(NewPageSideTest, TooBigForTheLimitStopsTheProgram) {
  struct Case {
    int borderedWidth, borderedHeight, maxSize;
    std::string message;
  };
  const Case cases[] = {
      {16386, 10, 16384, "atlas: the image being put on an atlas is too big: width: 16384, height: 8"},
      {3001, 3001, 3000, "atlas: the image being put on an atlas is too big: width: 2999, height: 2999"},
      {20, 513, 512, "atlas: the image being put on an atlas is too big: width: 18, height: 511"},
  };
  for (const Case& c : cases) {
    try {
      NewPageSide(c.borderedWidth, c.borderedHeight, 1024, c.maxSize);
      ADD_FAILURE() << "no panic for " << c.borderedWidth << " x " << c.borderedHeight;
    } catch (const base::Panic& p) {
      EXPECT_EQ(p.message(), c.message);
    }
  }
}

TEST(PutBackThresholdTest, DoublesPerIsolationInSixtyFourBits) {
  EXPECT_EQ(PutBackThreshold(0), 10);
  EXPECT_EQ(PutBackThreshold(1), 20);
  EXPECT_EQ(PutBackThreshold(27), 1342177280);
  // From here on the product no longer fits 32 bits.
  EXPECT_EQ(PutBackThreshold(28), int64_t{2684354560});
  EXPECT_EQ(PutBackThreshold(31), int64_t{21474836480});
  EXPECT_EQ(PutBackThreshold(32), int64_t{21474836480});
  EXPECT_EQ(PutBackThreshold(1000), int64_t{21474836480});
}

}  // namespace
}  // namespace veskel::atlas
