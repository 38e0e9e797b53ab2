// A test allocator linked into a test program: it replaces the global
// operator new and delete (every form) and the C allocation functions
// (malloc, calloc, realloc, free, posix_memalign, aligned_alloc, memalign),
// each passing on to the allocator that comes next (the sanitizer's, when
// there is one), so a sanitizer still sees every block and reports leaks,
// double frees and blocks given back through the wrong function (a block of
// new to free, of new[] to delete). It can be armed to fail one allocation.
//
// FailNthAllocation(n, family) makes the n-th allocation of `family` from
// then on (counted over all threads, n >= 1) fail as an exhausted heap
// would: a throwing operator new throws std::bad_alloc, the nothrow forms
// return null; malloc, calloc, realloc, aligned_alloc and memalign return
// null with errno ENOMEM, posix_memalign returns ENOMEM. Operator new and
// delete pass on to the sanitizer's own operators (without a sanitizer,
// operator new takes its blocks from the next malloc directly), so the C
// family counts only what other code (ICU, Eigen, gemmlowp, the C library)
// asks of it. Disarm() stops the countdown and returns whether the failure
// was met. Allocations made while the allocator is not armed are never
// failed.
#ifndef TRANSLATE_NATIVE_TESTING_FAILING_ALLOCATOR_H_
#define TRANSLATE_NATIVE_TESTING_FAILING_ALLOCATOR_H_

#include <cstdint>

namespace testing_allocator {

enum class Family {
  kOperatorNew, // every form of the global operator new
  kMalloc,      // malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign
};

void FailNthAllocation(int64_t n, Family family = Family::kOperatorNew);
bool Disarm();

// Allocations of the armed family counted since the last FailNthAllocation
// (also after it fired).
int64_t AllocationsSinceArmed();

} // namespace testing_allocator

#endif // TRANSLATE_NATIVE_TESTING_FAILING_ALLOCATOR_H_
