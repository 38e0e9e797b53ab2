#include "util/gtl/flat_memo.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "gtest/gtest.h"

namespace gtl {
namespace {

// Allocations through this allocator fail from the armed count on: 1 fails
// the next one, 0 none.
int fail_at = 0;

template <typename T>
struct FailingAllocator {
  using value_type = T;
  FailingAllocator() = default;
  template <typename U>
  FailingAllocator(const FailingAllocator<U>&) {}
  T* allocate(size_t n) {
    if (fail_at > 0 && --fail_at == 0) throw std::bad_alloc();
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
  bool operator==(const FailingAllocator&) const { return true; }
  bool operator!=(const FailingAllocator&) const { return false; }
};

using Memo = FlatMemo<uint32_t, float, absl::Hash<uint32_t>,
                      FailingAllocator<std::pair<const uint32_t, float>>>;

float ValueOf(uint32_t key) { return static_cast<float>(key) * 0.5f; }

// Inserts keys [from, to); false when an insertion was refused.
bool InsertRange(Memo* memo, uint32_t from, uint32_t to) {
  for (uint32_t key = from; key < to; ++key) {
    if (!memo->Insert(key, ValueOf(key))) return false;
  }
  return true;
}

void ExpectHolds(const Memo& memo, uint32_t to) {
  EXPECT_EQ(memo.size(), to);
  for (uint32_t key = 0; key < to; ++key) {
    const float* value = memo.Find(key);
    ASSERT_NE(value, nullptr) << key;
    EXPECT_EQ(*value, ValueOf(key));
  }
  EXPECT_EQ(memo.Find(to), nullptr);
}

TEST(FlatMemoTest, GrowsByDoublingItsRoomAndKeepsTheFirstValue) {
  Memo memo;
  EXPECT_EQ(memo.Find(7), nullptr);
  ASSERT_TRUE(InsertRange(&memo, 0, 1000));
  ExpectHolds(memo, 1000);
  EXPECT_EQ(memo.room(), Memo::kFirstRoom * 16);
  EXPECT_TRUE(memo.Insert(3, 99.0f));
  EXPECT_EQ(*memo.Find(3), ValueOf(3));
  memo.Clear();
  EXPECT_EQ(memo.size(), 0u);
  EXPECT_EQ(memo.room(), 0u);
  EXPECT_EQ(memo.Find(3), nullptr);
  ASSERT_TRUE(InsertRange(&memo, 0, 10));
  ExpectHolds(memo, 10);
}

// A failed allocation while making room leaves the memo as it was, usable
// and safe to destroy (the sanitizers see any bad access or leak).
TEST(FlatMemoTest, FailedGrowthKeepsWhatWasThere) {
  for (const uint32_t filled : {0u, 112u, 448u}) {
    SCOPED_TRACE(filled);
    Memo memo;
    ASSERT_TRUE(InsertRange(&memo, 0, filled));
    const size_t room = memo.room();
    ASSERT_EQ(room, filled);
    fail_at = 1;
    EXPECT_FALSE(memo.Insert(filled, ValueOf(filled)));
    EXPECT_EQ(fail_at, 0);
    EXPECT_EQ(memo.room(), room);
    ExpectHolds(memo, filled);
    // A key already there needs no room.
    if (filled > 0) {
      EXPECT_TRUE(memo.Insert(0, 1.0f));
    }
    ASSERT_TRUE(InsertRange(&memo, filled, filled + 1));
    ExpectHolds(memo, filled + 1);
  }
  // Destroyed with a failed growth behind it.
  Memo memo;
  ASSERT_TRUE(InsertRange(&memo, 0, Memo::kFirstRoom));
  fail_at = 1;
  EXPECT_FALSE(memo.Insert(Memo::kFirstRoom, 0.0f));
}

}  // namespace
}  // namespace gtl
