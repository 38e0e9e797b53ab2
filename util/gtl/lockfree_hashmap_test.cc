/*
 * Exercises LockFreeHashMap through its public calls: growth at the 0.7 load factor,
 * first-value-wins insertion, erasure after growth, iterators that outlive growth and erasure, the
 * fatal check on an iterator of a replaced array, and lock-free reads racing a writer.
 */
#include "util/gtl/lockfree_hashmap.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

std::string Key(int i) { return "key" + std::to_string(i); }

TEST(LockFreeHashMapTest, GrowsAtSevenTenthsAndKeepsEveryKey) {
  LockFreeHashMap<int> map;
  EXPECT_EQ(map.bucket_count(), 4u);
  // Insertion number -> bucket count after it.
  const std::vector<std::pair<int, size_t>> growth = {
      {3, 4}, {4, 8}, {6, 8}, {7, 16}, {12, 16}, {13, 32}, {23, 32}, {24, 64}, {30, 64}};
  // Growth runs before an insertion whose starting count is at least 0.7 times the buckets. With 4
  // buckets the 4th insertion starts at 3 >= 2.8 and doubles to 8; with 8 the 7th starts at 6 >=
  // 5.6; then 12 >= 11.2 and 23 >= 22.4; 30 stays below 44.8.
  int inserted = 0;
  for (const auto& [upto, buckets] : growth) {
    for (; inserted < upto; ++inserted) {
      auto result = map.InsertIfAbsent(Key(inserted), inserted);
      ASSERT_TRUE(result.second);
      EXPECT_EQ(result.first->second, inserted);
    }
    EXPECT_EQ(map.bucket_count(), buckets) << "after " << upto << " insertions";
  }
  EXPECT_EQ(map.size(), 30);
  for (int i = 0; i < 30; ++i) {
    auto it = map.Find(Key(i));
    ASSERT_NE(it, map.end()) << Key(i);
    EXPECT_EQ(it->first, Key(i));
    EXPECT_EQ(it->second, i);
  }
  EXPECT_FALSE(map.Contains("key30"));
  EXPECT_FALSE(map.Contains(""));
}

TEST(LockFreeHashMapTest, InsertIfAbsentKeepsTheFirstValue) {
  LockFreeHashMap<std::string> map;
  EXPECT_TRUE(map.InsertIfAbsent("a", "first").second);
  auto again = map.InsertIfAbsent("a", "second");
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first->second, "first");
  EXPECT_EQ(map.size(), 1);
}

TEST(LockFreeHashMapTest, EraseAfterGrowthUnlinksOnlyTheKey) {
  LockFreeHashMap<int> map;
  for (int i = 0; i < 40; ++i) map.InsertIfAbsent(Key(i), i);
  // Every other key, including nodes that reach the newest array through
  // markers and nodes linked there directly.
  for (int i = 0; i < 40; i += 2) EXPECT_TRUE(map.EraseKey(Key(i)));
  // Key(0) is already gone, so Find misses and EraseKey answers false without changing the count.
  EXPECT_FALSE(map.EraseKey(Key(0)));
  EXPECT_EQ(map.size(), 20);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(map.Contains(Key(i)), i % 2 == 1) << Key(i);
  // Erased keys can come back, and growth after erasures keeps everything.
  for (int i = 0; i < 80; i += 2) EXPECT_TRUE(map.InsertIfAbsent(Key(i), -i).second);
  for (int i = 0; i < 80; ++i) {
    if (i < 40 && i % 2 == 1) {
      EXPECT_EQ(map.Find(Key(i))->second, i);
    } else if (i % 2 == 0) {
      EXPECT_EQ(map.Find(Key(i))->second, -i);
    } else {
      EXPECT_FALSE(map.Contains(Key(i)));
    }
  }
}

TEST(LockFreeHashMapTest, ElementsFoundBeforeGrowthStayReadable) {
  LockFreeHashMap<int> map;
  map.InsertIfAbsent("kept", 7);
  auto it = map.Find("kept");
  for (int i = 0; i < 100; ++i) map.InsertIfAbsent(Key(i), i);
  EXPECT_TRUE(map.EraseKey("kept"));
  // it still denotes the node as linked in the first 4-bucket array; erasure only retires the
  // node, so reading it stays valid until the map is destroyed.
  EXPECT_EQ(it->second, 7);  // retired, not freed
}

TEST(LockFreeHashMapDeathTest, EraseThroughAnOldIteratorIsFatal) {
  LockFreeHashMap<int> map;
  map.InsertIfAbsent("a", 1);
  auto it = map.Find("a");
  for (int i = 0; i < 10; ++i) map.InsertIfAbsent(Key(i), i);
  // The ten insertions grow the map twice (4 to 8 to 16 buckets), so it refers to a replaced array
  // and the CHECK in Erase fires; the lock is taken because Erase requires the writer mutex.
  EXPECT_DEATH(
      {
        absl::MutexLock lock(map.mutex());
        map.Erase(it);
      },
      "Check failed: iter->array == array_.load\\(std::memory_order_acquire\\) Invalid "
      "iterator");
}

// Runs in a child process: it starts threads.
TEST(LockFreeHashMapTest, ConcurrentReadersSeeEveryKeyPresentWhenTheyStarted) {
  EXPECT_EXIT(
      {
        LockFreeHashMap<int> map;
        constexpr int kInitial = 50;
        constexpr int kAdded = 2000;
        for (int i = 0; i < kInitial; ++i) map.InsertIfAbsent(Key(i), i);
        std::atomic<bool> done{false};
        std::atomic<int> misses{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r) {
          readers.emplace_back([&] {
            while (!done.load()) {
              for (int i = 0; i < kInitial; ++i) {
                auto it = map.Find(Key(i));
                if (it == map.end() || it->second != i) misses.fetch_add(1);
              }
            }
          });
        }
        for (int i = kInitial; i < kInitial + kAdded; ++i) {
          map.InsertIfAbsent(Key(i), i);
          // Only added keys are erased, so the keys the readers look up stay present throughout
          // while the writer inserts, unlinks and grows under them.
          if (i % 3 == 0) map.EraseKey(Key(i));
        }
        done.store(true);
        for (auto& t : readers) t.join();
        int wrong = misses.load();
        for (int i = kInitial; i < kInitial + kAdded; ++i) {
          // Every third added key must be absent and every other added key present; any mismatch
          // or reader miss makes the child exit with 1.
          if (map.Contains(Key(i)) != (i % 3 != 0)) ++wrong;
        }
        std::exit(wrong == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
