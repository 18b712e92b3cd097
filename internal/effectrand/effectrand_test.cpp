/*
 * Checks that equal seeds repeat their sequence and that draws keep to their half-open ranges.
 */
#include "internal/effectrand/effectrand.h"

#include <gtest/gtest.h>

#include <vector>

namespace effectrand {
namespace {

TEST(Generator, EveryRunDrawsTheSameNumbersFromSeedOne) {
  Generator first, second, other(2);
  std::vector<double> a, b, c;
  for (int i = 0; i < 8; ++i) {
    a.push_back(first.Uniform());
    b.push_back(second.Uniform());
    c.push_back(other.Uniform());
  }
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Generator, DrawsStayInTheirRanges) {
  Generator g;
  // Staying in range would also hold for a generator stuck on one value, so both end values, 0 and
  // 4, must turn up within the 2000 draws.
  bool lowest = false, highest = false;
  for (int i = 0; i < 2000; ++i) {
    const int64_t n = g.IntBelow(5);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 5);
    lowest = lowest || n == 0;
    highest = highest || n == 4;
    const double u = g.Uniform();
    ASSERT_GE(u, 0);
    ASSERT_LT(u, 1);
  }
  EXPECT_TRUE(lowest && highest);
  EXPECT_EQ(g.IntBelow(0), 0);
  EXPECT_EQ(g.IntBelow(-3), 0);
}

}  // namespace
}  // namespace effectrand
