// Locking two mutexes in both orders is what Abseil's deadlock detection
// reports (and, in its default mode on Debian's build, aborts on). The
// program starts with detection off, so the sequence runs to its end; the
// death test shows the sequence is a real probe of the mode.
#include "absl/synchronization/mutex.h"
#include "gtest/gtest.h"

namespace {

void LockInBothOrders() {
  absl::Mutex a;
  absl::Mutex b;
  {
    absl::MutexLock first(&a);
    absl::MutexLock second(&b);
  }
  {
    absl::MutexLock first(&b);
    absl::MutexLock second(&a);
  }
}

TEST(MutexDeadlockDetectionOffTest, InverseLockOrderRunsFromProgramStart) {
  LockInBothOrders();
  SUCCEED();
}

TEST(MutexDeadlockDetectionOffTest, InverseLockOrderAbortsWhereDetectionIsOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kAbort);
        LockInBothOrders();
      },
      "deadlock");
}

}  // namespace
