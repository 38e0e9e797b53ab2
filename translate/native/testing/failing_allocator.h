// A test allocator linked into a test program: it replaces the global
// operator new and delete (every form) with ones over malloc and free, so a
// sanitizer still sees every block and reports leaks and double frees, and
// can be armed to fail one allocation.
//
// FailNthAllocation(n) makes the n-th call of a throwing operator new from
// then on (counted over all threads, n >= 1) throw std::bad_alloc, as an
// exhausted heap would; the nothrow forms return null instead. Disarm() stops
// the countdown and returns whether the failure was met. Allocations made
// while the allocator is not armed are never failed.
#ifndef TRANSLATE_NATIVE_TESTING_FAILING_ALLOCATOR_H_
#define TRANSLATE_NATIVE_TESTING_FAILING_ALLOCATOR_H_

#include <cstdint>

namespace testing_allocator {

void FailNthAllocation(int64_t n);
bool Disarm();

// Allocations counted since the last FailNthAllocation (also after it fired).
int64_t AllocationsSinceArmed();

} // namespace testing_allocator

#endif // TRANSLATE_NATIVE_TESTING_FAILING_ALLOCATOR_H_
