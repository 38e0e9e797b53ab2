// One-time initialisation of lazily built process-wide objects.
//
//   static base::OnceType once;          // zero in static storage
//   base::OnceInit(&once, &BuildTable);  // runs BuildTable exactly once
//
// Callers that arrive while the function runs wait until it has finished;
// later calls return at once (one load and one comparison). The word holds
// the values of Abseil's call-once primitive: 0 not run, 221 done, two other
// values while running. A second form runs function(argument).
#ifndef BASE_ONCE_H_
#define BASE_ONCE_H_

#include <atomic>
#include <cstdint>

#include "base/abseil_internal.h"

namespace base {

using OnceType = std::atomic<uint32_t>;

inline void OnceInit(OnceType* once, void (*function)()) {
  if (once->load(std::memory_order_acquire) != base::abseil::kOnceDone) {
    base::abseil::CallOnceImpl(once, function);
  }
}

template <typename T>
inline void OnceInit(OnceType* once, void (*function)(T*), T* argument) {
  if (once->load(std::memory_order_acquire) != base::abseil::kOnceDone) {
    base::abseil::CallOnceImpl(once, function, argument);
  }
}

}  // namespace base

#endif  // BASE_ONCE_H_
