/*
 * Runs the cache on a scripted reader instead of real monitors and counts the reads, which tells a
 * cached answer from a fresh one.
 */
#include "veskel/internal/devicescale/devicescale.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace veskel::devicescale {
namespace {

// Answers the scripted readings in order, then repeats the last one.
struct Script {
  std::vector<std::optional<float>> readings;
  int reads = 0;
  // The returned function points back to this Script, so the Script must outlive the cache and
  // stay in place; in return a test can swap the readings under a live cache.
  ScaleReader Reader() {
    return [this](int, int) {
      const size_t i = std::min(static_cast<size_t>(reads), readings.size() - 1);
      ++reads;
      return readings[i];
    };
  }
};

TEST(DeviceScaleTest, RetriesZeroReadingsFiveTimes) {
  struct Case {
    std::vector<std::optional<float>> readings;
    double want;
    int reads;
  } cases[] = {
      {{1.5f}, 1.5, 1},
      {{0.0f, 0.0f, 1.25f}, 1.25, 3},
      {{0.0f, 0.0f, 0.0f, 0.0f, 2.0f}, 2.0, 5},
      {{0.0f}, 1.0, 5},
      // No monitor at all.
      {{std::nullopt}, 1.0, 1},
  };
  for (const Case& c : cases) {
    Script script{c.readings};
    Cache cache(script.Reader());
    EXPECT_EQ(cache.GetAt(0, 0), c.want);
    EXPECT_EQ(script.reads, c.reads);
  }
}

TEST(DeviceScaleTest, CachesByPositionUntilCleared) {
  Script script{{2.0f}};
  Cache cache(script.Reader());
  EXPECT_EQ(cache.GetAt(0, 0), 2.0);
  EXPECT_EQ(cache.GetAt(0, 0), 2.0);
  EXPECT_EQ(script.reads, 1);
  // The scale is the same, but another position is another key, so the reader runs again.
  EXPECT_EQ(cache.GetAt(1920, 0), 2.0);
  EXPECT_EQ(script.reads, 2);
  cache.ClearCache();
  script.readings = {1.25f};
  script.reads = 0;
  EXPECT_EQ(cache.GetAt(0, 0), 1.25);
  EXPECT_EQ(script.reads, 1);
}

}  // namespace
}  // namespace veskel::devicescale
