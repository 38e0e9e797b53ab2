#include "base/once.h"

namespace base {
namespace once_internal {
namespace {

using base::abseil::kOnceDone;
using base::abseil::kOnceInit;
using base::abseil::kOnceRunning;
using base::abseil::kOnceWaiter;

// Ends a run: stores the word's next value and wakes the callers that wait.
void FinishRun(OnceType* once, uint32_t next) {
  if (once->exchange(next, std::memory_order_release) == kOnceWaiter) {
    base::abseil::SpinLockWake(once, /*all=*/true);
  }
}

}  // namespace

void RunOnce(OnceType* once, absl::FunctionRef<void()> function) {
  // Waiting needs no memory of its own (a futex on the word), so a caller
  // that waits cannot fail. A word back at "not run" is claimed like a
  // fresh one.
  static constexpr base::abseil::SpinLockWaitTransition kTransitions[] = {
      {kOnceInit, kOnceRunning, true},
      {kOnceRunning, kOnceWaiter, false},
      {kOnceDone, kOnceDone, true}};
  uint32_t seen = kOnceInit;
  if (once->compare_exchange_strong(seen, kOnceRunning, std::memory_order_acquire) ||
      base::abseil::SpinLockWait(once, kTransitions) == kOnceInit) {
    try {
      function();
    } catch (...) {
      FinishRun(once, kOnceInit);
      throw;
    }
    FinishRun(once, kOnceDone);
  }
}

}  // namespace once_internal
}  // namespace base
