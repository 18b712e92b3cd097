/*
 * Checks the rounding of texture sides, the refusal of sides out of range and the identity of the
 * not-ready error. Fatal errors arrive as exceptions of type base::Panic, so each refusal is
 * caught and its message compared.
 */
#include "veskel/internal/graphicsdriver/graphicsdriver.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/fatal.h"

namespace veskel::graphicsdriver {
namespace {

TEST(InternalImageSizeTest, NextPowerOfTwoAtLeastSixteen) {
  const std::pair<int, int> cases[] = {
      {1, 16}, {5, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {1000, 1024}, {1024, 1024}, {1025, 2048},
      {(1 << 29) + 1, 1 << 30}, {1 << 30, 1 << 30},
  };
  for (const auto& [side, expected] : cases) EXPECT_EQ(InternalImageSize(side), expected) << side;
}

TEST(InternalImageSizeTest, NonPositiveSideIsFatal) {
  for (int side : {0, -3}) {
    try {
      InternalImageSize(side);
      // Reached only when nothing was thrown; without it a side that is accepted would pass
      // unnoticed.
      ADD_FAILURE() << "no panic for " << side;
    } catch (const base::Panic& panic) {
      EXPECT_EQ(panic.message(), "graphics: x must be positive");
    }
  }
}

TEST(InternalImageSizeTest, SidesAboveTheLargestPowerOfTwoAreRefusedBeforeDoubling) {
  // The first value is just past the limit, the second the largest int.
  for (int side : {(1 << 30) + 1, std::numeric_limits<int>::max()}) {
    try {
      InternalImageSize(side);
      ADD_FAILURE() << "no panic for " << side;
    } catch (const base::Panic& panic) {
      EXPECT_EQ(panic.message(), "graphics: x must be at most 1073741824; got " + std::to_string(side));
    }
  }
}

TEST(GraphicsNotReadyTest, OneIdentity) {
  EXPECT_EQ(GraphicsNotReady().Message(), "graphics not ready");
  const base::Error wrapped = base::Errorf("restorable: %w", GraphicsNotReady());
  EXPECT_TRUE(wrapped.Is(GraphicsNotReady()));
  // Equal text is not enough to match, while the wrapped error above still does.
  EXPECT_FALSE(base::Error::New("graphics not ready").Is(GraphicsNotReady()));
}

}  // namespace
}  // namespace veskel::graphicsdriver
