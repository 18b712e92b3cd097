#include "base/lru.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace base {
namespace {

TEST(LRUTest, AHitRefreshesAndTheLeastRecentlyUsedGoesBeyondCapacity) {
  LRU<int, std::string, std::hash<int>> cache(2);
  cache.Put(1, "one");
  cache.Put(2, "two");
  ASSERT_NE(cache.Get(1), nullptr);  // 2 is now the least recently used
  cache.Put(3, "three");
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_EQ(cache.Get(2), nullptr);
  EXPECT_EQ(*cache.Get(1), "one");
  EXPECT_EQ(*cache.Get(3), "three");
  cache.Put(1, "uno");  // replacing refreshes, drops nothing
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_EQ(*cache.Get(1), "uno");
}

}  // namespace
}  // namespace base
