// One-time initialisation of lazily built process-wide objects.
//
//   static base::OnceType once;          // zero in static storage
//   base::OnceInit(&once, &BuildTable);  // runs BuildTable until it returns
//
// Callers that arrive while the function runs wait until it has finished;
// later calls return at once (one load and one comparison). When the
// function throws (an allocation failure, say), the exception reaches its
// caller and the word goes back to "not run": one of the callers waiting
// meanwhile, or the next caller, runs the function again. The function must
// therefore leave nothing half-published when it throws (build into a local
// object, publish it as its last step). The word holds the values of
// Abseil's call-once primitive: 0 not run, 221 done, two other values while
// running. A second form runs function(argument).
#ifndef BASE_ONCE_H_
#define BASE_ONCE_H_

#include <atomic>
#include <cstdint>

#include "absl/functional/function_ref.h"
#include "base/abseil_internal.h"

namespace base {

using OnceType = std::atomic<uint32_t>;

namespace once_internal {
// The slow path of OnceInit: claims the word or waits for its owner.
void RunOnce(OnceType* once, absl::FunctionRef<void()> function);
}  // namespace once_internal

inline void OnceInit(OnceType* once, void (*function)()) {
  if (once->load(std::memory_order_acquire) != base::abseil::kOnceDone) {
    once_internal::RunOnce(once, function);
  }
}

template <typename T>
inline void OnceInit(OnceType* once, void (*function)(T*), T* argument) {
  if (once->load(std::memory_order_acquire) != base::abseil::kOnceDone) {
    once_internal::RunOnce(once, [function, argument] { function(argument); });
  }
}

}  // namespace base

#endif  // BASE_ONCE_H_
