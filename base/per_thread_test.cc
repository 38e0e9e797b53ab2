#include "base/per_thread.h"

#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/thread_context.h"
#include "gtest/gtest.h"

namespace {

// Runs body in a child process (it starts threads) and expects exit code 0.
#define EXPECT_IN_SUBPROCESS(body) \
  EXPECT_EXIT({ body; std::exit(::testing::Test::HasFailure() ? 1 : 0); }, \
              ::testing::ExitedWithCode(0), "")

int32_t key_a = 0, key_b = 0;
int a_calls = 0, b_calls = 0;
void DestroyA(void* v) {
  ++a_calls;
  // Stores into slot b, which an earlier pass may already have visited.
  if (a_calls <= 5) *PerThread::Get(key_b) = reinterpret_cast<void*>(1);
}
void DestroyB(void* v) {
  ++b_calls;
  if (b_calls <= 5) *PerThread::Get(key_a) = reinterpret_cast<void*>(1);
}

TEST(PerThreadTest, KeysAreSlotOffsetsAndRunOut) {
  EXPECT_DEATH(
      {
        std::vector<int32_t> keys(PerThread::kPerThreadSlots, 0);
        for (int32_t& key : keys) {
          PerThread::RegisterKey(&key, nullptr);
          const int32_t again = key;
          PerThread::RegisterKey(&key, nullptr);  // an assigned key keeps its slot
          if (again != key) std::abort();
        }
      },
      "Check next_free_key < kPerThreadSlots failed: too many PerThread keys in use");
  int32_t first = 0, second = 0;
  PerThread::RegisterKey(&first, nullptr);
  PerThread::RegisterKey(&second, nullptr);
  EXPECT_GT(first, 0);
  EXPECT_EQ(first % static_cast<int32_t>(sizeof(void*)), 0);
  EXPECT_EQ(second, first + static_cast<int32_t>(sizeof(void*)));
}

TEST(PerThreadTest, SlotsArePerThreadAndDestructorsRunAtExit) {
  EXPECT_IN_SUBPROCESS({
    static int32_t key = 0;
    static std::vector<void*> destroyed;
    PerThread::RegisterKey(&key, [](void* v) { destroyed.push_back(v); });
    *PerThread::Get(key) = reinterpret_cast<void*>(0x10);
    std::thread([] {
      EXPECT_EQ(PerThread::Find(key), nullptr);
      *PerThread::Get(key) = reinterpret_cast<void*>(0x20);
      EXPECT_EQ(PerThread::Find(key), reinterpret_cast<void*>(0x20));
    }).join();
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0], reinterpret_cast<void*>(0x20));
    EXPECT_EQ(PerThread::Find(key), reinterpret_cast<void*>(0x10));
    // Later threads (whose stacks may reuse the ended thread's pages) never
    // see its block through the cache.
    for (int i = 0; i < 20; ++i) {
      std::thread([] { EXPECT_EQ(PerThread::Find(key), nullptr); }).join();
    }
  });
}

TEST(PerThreadTest, DestructorsThatStoreAgainRunInLaterPassesAtMostFour) {
  EXPECT_IN_SUBPROCESS({
    PerThread::RegisterKey(&key_a, DestroyA);
    PerThread::RegisterKey(&key_b, DestroyB);
    std::thread([] { *PerThread::Get(key_a) = reinterpret_cast<void*>(1); }).join();
    // Each pass: a's destructor refills b, b's refills a (already visited,
    // so it runs again in the next pass); the fourth pass is the last.
    EXPECT_EQ(a_calls, 4);
    EXPECT_EQ(b_calls, 4);
  });
}

TEST(ThreadContextTest, CurrentContextIsClearedAndInheritedCopiesIt) {
  ThreadContext* current = CurrentThreadContext();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current, CurrentThreadContext());
  EXPECT_EQ(FindCurrentThreadContext(), current);
  EXPECT_EQ(current->status(), nullptr);
  EXPECT_EQ(current->deadline(), INT64_MAX);
  EXPECT_EQ(current->tag(), -1);
  ThreadContext inherited(true);
  EXPECT_EQ(inherited.deadline(), INT64_MAX);
  EXPECT_EQ(inherited.tag(), -1);
  EXPECT_EQ(inherited.owner(), nullptr);
  EXPECT_IN_SUBPROCESS({
    std::thread([] { EXPECT_EQ(FindCurrentThreadContext(), nullptr); }).join();
  });
}

}  // namespace
