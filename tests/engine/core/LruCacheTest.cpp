#include "engine/core/LruCache.hpp"

#include <gtest/gtest.h>

#include <string>

using eng::LruCache;

TEST(LruCache, HoldsAtMostItsCapacityAndDropsTheLeastRecentlyUsed) {
  LruCache<std::string, int> cache(3);
  cache.Put("a", 1);
  cache.Put("b", 2);
  cache.Put("c", 3);
  ASSERT_NE(cache.Find("a"), nullptr);  // a is now the most recent; b the least
  cache.Put("d", 4);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.Find("b"), nullptr);
  ASSERT_NE(cache.Find("a"), nullptr);
  EXPECT_EQ(*cache.Find("a"), 1);
  EXPECT_EQ(*cache.Find("c"), 3);
  EXPECT_EQ(*cache.Find("d"), 4);
  // Replacing an entry keeps the size and makes it the most recent.
  cache.Put("c", 30);
  cache.Put("e", 5);  // the least recent now is a (found before c and d)
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.Find("a"), nullptr);
  EXPECT_EQ(*cache.Find("c"), 30);
  cache.Clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.Find("c"), nullptr);
}

TEST(LruCache, ManyDistinctKeysNeverGrowItPastItsCapacity) {
  LruCache<int, std::string> cache(64);
  for (int i = 0; i < 10000; ++i) cache.Put(i, std::to_string(i));
  EXPECT_EQ(cache.size(), 64u);
  for (int i = 10000 - 64; i < 10000; ++i) ASSERT_NE(cache.Find(i), nullptr) << i;
  EXPECT_EQ(cache.Find(10000 - 65), nullptr);
}
