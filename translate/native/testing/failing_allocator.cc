/*
 * Replaces the global operator new and delete forms and the C allocation functions, passes each
 * call on to the next allocator, and fails one armed allocation. FailNthAllocation sets a
 * countdown and a family in plain globals. Every allocation of that family goes through
 * ShouldFail, which decrements the countdown and fails the call that brings it to zero; Disarm
 * stops the counting and says whether that happened. GetNext picks the next allocator once: the
 * sanitizer runtime's interceptor functions when they are linked in, otherwise the C library's
 * functions found by dlsym, with a static bootstrap buffer serving the allocations made while
 * dlsym itself runs.
 */
#include "translate/native/testing/failing_allocator.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>

#include <cstddef>
#include <cstring>
#include <new>

// The sanitizer runtime's functions, when there is one.
extern "C" {
// These are weak declarations, so without a sanitizer runtime they resolve to null; GetNext and
// SanitizerOperator test for that through the malloc entry.
void *__interceptor_malloc(size_t) __attribute__((weak));
void *__interceptor_calloc(size_t, size_t) __attribute__((weak));
void *__interceptor_realloc(void *, size_t) __attribute__((weak));
void __interceptor_free(void *) __attribute__((weak));
int __interceptor_posix_memalign(void **, size_t, size_t)
    __attribute__((weak));
void *__interceptor_aligned_alloc(size_t, size_t) __attribute__((weak));
void *__interceptor_memalign(size_t, size_t) __attribute__((weak));
}

namespace testing_allocator {
namespace {

// Plain variables under the compiler's atomic built-ins: the C functions
// run before the sanitizer runtime has started, where no instrumented code
// (std::atomic's members included) may run. This file is compiled without
// sanitizer instrumentation.
bool armed = false;
// Set by the allocation that brought the countdown to zero and read by Disarm.
bool fired = false;
Family armed_family = Family::kOperatorNew;
// The number of allocations of the armed family still to pass before the failing one; only the
// check that moves it from 1 to 0 fails.
int64_t countdown = 0;
// Counts every checked allocation of the armed family, including those made after the failure, and
// is read by AllocationsSinceArmed.
int64_t counted = 0;

// True when this allocation of `family` is the one to fail.
bool ShouldFail(Family family) {
  // When the allocator is unarmed or the call is of another family, nothing is counted or
  // decremented. For example, FailNthAllocation(3, kMalloc) lets operator new run freely while the
  // third call of the malloc family fails.
  if (!__atomic_load_n(&armed, __ATOMIC_RELAXED) ||
      __atomic_load_n(&armed_family, __ATOMIC_RELAXED) != family)
    return false;
  __atomic_fetch_add(&counted, 1, __ATOMIC_RELAXED);
  // fetch_sub returns the value from before the decrement. With n = 2, the first call sees 2 and
  // passes, the second sees 1 and fails, and later calls see 0, -1 and so on and pass, so each
  // arming fails at most one allocation.
  if (__atomic_fetch_sub(&countdown, 1, __ATOMIC_ACQ_REL) != 1)
    return false;
  __atomic_store_n(&fired, true, __ATOMIC_RELAXED);
  return true;
}

// The allocator that comes after this program's own definitions.
struct Next {
  // These entries are filled either from the sanitizer's interceptors or by dlsym with RTLD_NEXT.
  void *(*malloc)(size_t);
  void *(*calloc)(size_t, size_t);
  void *(*realloc)(void *, size_t);
  void (*free)(void *);
  int (*posix_memalign)(void **, size_t, size_t);
  void *(*aligned_alloc)(size_t, size_t);
  void *(*memalign)(size_t, size_t);
};

// Without one, dlsym finds the C library's; it allocates (calloc) while it
// looks them up: those blocks come from here and are never given back.
alignas(std::max_align_t) char bootstrap[8192];
// Bytes already handed out from bootstrap. The count only grows, because Release ignores bootstrap
// blocks.
size_t bootstrap_used = 0;
// Set while GetNext runs dlsym, so an allocation that dlsym makes re-enters GetNext, gets null and
// is served from the bootstrap buffer instead of recursing.
bool resolving = false;

bool InBootstrap(const void *p) {
  return p >= bootstrap && p < bootstrap + sizeof(bootstrap);
}

// Rounds each size up to a multiple of the max_align_t alignment so every block stays aligned;
// with 16-byte alignment, a request of 20 bytes takes 32. Returns null once the 8192 bytes are
// used up.
void *BootstrapAllocate(size_t size) {
  const size_t step = alignof(std::max_align_t);
  size = (size + step - 1) / step * step;
  if (size > sizeof(bootstrap) - bootstrap_used)
    return nullptr;
  void *block = bootstrap + bootstrap_used;
  bootstrap_used += size;
  return block; // zeroed: static storage, never reused
}

template <typename F> void Resolve(F *f, const char *name) {
  *f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Non-null only when the sanitizer runtime is linked in, since the interceptors are declared weak.
Next sanitizer_functions = {
    __interceptor_malloc,         __interceptor_calloc,
    __interceptor_realloc,        __interceptor_free,
    __interceptor_posix_memalign, __interceptor_aligned_alloc,
    __interceptor_memalign};
Next library_functions;
// Published once with release ordering; later calls read it with acquire ordering and skip the
// lookup.
const Next *ready = nullptr;

// Null while dlsym runs (the first allocation of the process, before any
// thread starts).
const Next *GetNext() {
  const Next *next = __atomic_load_n(&ready, __ATOMIC_ACQUIRE);
  if (next != nullptr)
    return next;
  // Under a sanitizer no dlsym lookup is needed, so resolving and the bootstrap buffer stay
  // unused.
  if (sanitizer_functions.malloc != nullptr) {
    next = &sanitizer_functions;
  } else {
    if (resolving)
      return nullptr;
    resolving = true;
    Resolve(&library_functions.malloc, "malloc");
    Resolve(&library_functions.calloc, "calloc");
    Resolve(&library_functions.realloc, "realloc");
    Resolve(&library_functions.free, "free");
    Resolve(&library_functions.posix_memalign, "posix_memalign");
    Resolve(&library_functions.aligned_alloc, "aligned_alloc");
    Resolve(&library_functions.memalign, "memalign");
    resolving = false;
    next = &library_functions;
  }
  __atomic_store_n(&ready, next, __ATOMIC_RELEASE);
  return next;
}

void *FailWithNull() {
  errno = ENOMEM;
  return nullptr;
}

// Backs operator new when there is no sanitizer runtime. A size of 0 becomes 1 so that new returns
// a distinct block. Alignments above max_align_t go through posix_memalign, whose nonzero result
// is turned into null.
void *Allocate(std::size_t size, std::size_t alignment) {
  if (size == 0)
    size = 1;
  const Next *next = GetNext();
  if (next == nullptr)
    return BootstrapAllocate(size);
  if (alignment <= alignof(std::max_align_t))
    return next->malloc(size);
  void *block = nullptr;
  return next->posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

// Bootstrap blocks were never made by the next allocator, so they are never given back to it.
void Release(void *p) {
  if (p == nullptr || InBootstrap(p))
    return;
  GetNext()->free(p);
}

// The global operators this file defines, in the order of kOperatorNames.
enum Operator {
  kNew,
  kNewArray,
  kNewAligned,
  kNewArrayAligned,
  kNewNothrow,
  kNewArrayNothrow,
  kNewAlignedNothrow,
  kNewArrayAlignedNothrow,
  kDelete,
  kDeleteArray,
  kDeleteSized,
  kDeleteArraySized,
  kDeleteAligned,
  kDeleteArrayAligned,
  kDeleteSizedAligned,
  kDeleteArraySizedAligned,
  kDeleteNothrow,
  kDeleteArrayNothrow,
  kDeleteAlignedNothrow,
  kDeleteArrayAlignedNothrow,
  kOperatorCount
};

// Their mangled names (std::size_t is unsigned long, "m").
static_assert(sizeof(std::size_t) == sizeof(unsigned long) &&
              static_cast<std::size_t>(-1) == static_cast<unsigned long>(-1));
// SanitizerOperator looks these up by the Operator value, so each entry must keep the position of
// its enumerator.
const char *const kOperatorNames[kOperatorCount] = {
    "_Znwm",
    "_Znam",
    "_ZnwmSt11align_val_t",
    "_ZnamSt11align_val_t",
    "_ZnwmRKSt9nothrow_t",
    "_ZnamRKSt9nothrow_t",
    "_ZnwmSt11align_val_tRKSt9nothrow_t",
    "_ZnamSt11align_val_tRKSt9nothrow_t",
    "_ZdlPv",
    "_ZdaPv",
    "_ZdlPvm",
    "_ZdaPvm",
    "_ZdlPvSt11align_val_t",
    "_ZdaPvSt11align_val_t",
    "_ZdlPvmSt11align_val_t",
    "_ZdaPvmSt11align_val_t",
    "_ZdlPvRKSt9nothrow_t",
    "_ZdaPvRKSt9nothrow_t",
    "_ZdlPvSt11align_val_tRKSt9nothrow_t",
    "_ZdaPvSt11align_val_tRKSt9nothrow_t",
};

void *sanitizer_operators[kOperatorCount];
bool operators_resolved = false;

// The sanitizer runtime's definition of `op`, null without a runtime. Its
// operators record how each block was allocated, so that it reports a block
// of new given to free or one of new[] given to delete. They take their
// blocks from the runtime, never through malloc. dlsym allocates only
// through the C functions, which under a runtime need no lookup; threads
// that race here store the same addresses.
template <typename F> F *SanitizerOperator(Operator op) {
  if (sanitizer_functions.malloc == nullptr)
    return nullptr;
  if (!__atomic_load_n(&operators_resolved, __ATOMIC_ACQUIRE)) {
    // Every entry is stored before operators_resolved is released, so a thread that sees the flag
    // also sees all the addresses.
    for (int i = 0; i < kOperatorCount; ++i)
      __atomic_store_n(&sanitizer_operators[i],
                       dlsym(RTLD_NEXT, kOperatorNames[i]), __ATOMIC_RELAXED);
    __atomic_store_n(&operators_resolved, true, __ATOMIC_RELEASE);
  }
  return reinterpret_cast<F *>(
      __atomic_load_n(&sanitizer_operators[op], __ATOMIC_RELAXED));
}

// The forms of operator new and delete: the sanitizer's operator `op` with
// the same arguments, or (without a runtime) a block of the next malloc.
template <typename... Extra>
void *NewOrThrow(Operator op, std::size_t size, std::size_t alignment,
                 Extra... extra) {
  // The failure check comes before forwarding, so the armed failure throws here even when the
  // sanitizer's operator would have succeeded.
  if (ShouldFail(Family::kOperatorNew))
    throw std::bad_alloc();
  if (auto *next = SanitizerOperator<void *(std::size_t, Extra...)>(op))
    return next(size, extra...);
  void *block = Allocate(size, alignment);
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

// The nothrow counterpart of NewOrThrow: both the armed failure and a failing next allocator give
// null instead of an exception.
template <typename... Extra>
void *NewOrNull(Operator op, std::size_t size, std::size_t alignment,
                Extra... extra) noexcept {
  if (ShouldFail(Family::kOperatorNew))
    return nullptr;
  if (auto *next = SanitizerOperator<void *(std::size_t, Extra...)>(op))
    return next(size, extra...);
  return Allocate(size, alignment);
}

template <typename... Extra>
void Delete(Operator op, void *p, Extra... extra) noexcept {
  // Releases are never counted and never failed.
  if (auto *next = SanitizerOperator<void(void *, Extra...)>(op))
    return next(p, extra...);
  Release(p);
}

} // namespace

// armed goes false first and true last, so no allocation counts against a countdown or family that
// is only half set.
void FailNthAllocation(int64_t n, Family family) {
  __atomic_store_n(&armed, false, __ATOMIC_SEQ_CST);
  __atomic_store_n(&fired, false, __ATOMIC_SEQ_CST);
  __atomic_store_n(&counted, 0, __ATOMIC_SEQ_CST);
  __atomic_store_n(&countdown, n, __ATOMIC_SEQ_CST);
  __atomic_store_n(&armed_family, family, __ATOMIC_SEQ_CST);
  __atomic_store_n(&armed, true, __ATOMIC_SEQ_CST);
}

// armed is cleared before fired is read, so nothing can fail after the result is taken. A false
// result tells a retrying caller that its last call met no failure.
bool Disarm() {
  __atomic_store_n(&armed, false, __ATOMIC_SEQ_CST);
  return __atomic_load_n(&fired, __ATOMIC_SEQ_CST);
}

int64_t AllocationsSinceArmed() {
  return __atomic_load_n(&counted, __ATOMIC_SEQ_CST);
}

} // namespace testing_allocator

namespace ta = testing_allocator;

// The C allocation functions.
extern "C" {

// GetNext comes before the failure check, so the allocations that dlsym makes during the lookup
// come from the bootstrap buffer and are never failed.
void *malloc(size_t size) {
  const ta::Next *next = ta::GetNext();
  if (next == nullptr)
    return ta::BootstrapAllocate(size);
  if (ta::ShouldFail(ta::Family::kMalloc))
    return ta::FailWithNull();
  return next->malloc(size);
}

void *calloc(size_t count, size_t size) {
  const ta::Next *next = ta::GetNext();
  // The overflow check keeps count * size from wrapping. On 64 bits, a count of 2^33 by a size of
  // 2^32 would wrap to 0; here it gives null instead.
  if (next == nullptr)
    return size != 0 && count > SIZE_MAX / size
               ? nullptr
               : ta::BootstrapAllocate(count * size);
  if (ta::ShouldFail(ta::Family::kMalloc))
    return ta::FailWithNull();
  return next->calloc(count, size);
}

void *realloc(void *p, size_t size) {
  const ta::Next *next = ta::GetNext();
  if (next == nullptr)
    return nullptr; // the lookup itself never grows a block
  // A bootstrap block's size is not recorded, so the copy takes the requested size capped at the
  // bytes left to the end of the buffer. A block at offset 8000 grown to 500 bytes copies 192.
  if (ta::InBootstrap(p)) {
    void *block = malloc(size);
    if (block != nullptr) {
      const size_t available =
          ta::bootstrap + sizeof(ta::bootstrap) - static_cast<char *>(p);
      std::memcpy(block, p, size < available ? size : available);
    }
    return block;
  }
  // A size of 0 skips ShouldFail, so that call is neither counted nor failed.
  if (size != 0 && ta::ShouldFail(ta::Family::kMalloc))
    return ta::FailWithNull();
  return next->realloc(p, size);
}

void free(void *p) { ta::Release(p); }

// Unlike the others, this function reports failure by its return value and leaves errno unchanged.
int posix_memalign(void **block, size_t alignment, size_t size) {
  if (ta::ShouldFail(ta::Family::kMalloc))
    return ENOMEM;
  return ta::GetNext()->posix_memalign(block, alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size) {
  if (ta::ShouldFail(ta::Family::kMalloc))
    return ta::FailWithNull();
  return ta::GetNext()->aligned_alloc(alignment, size);
}

void *memalign(size_t alignment, size_t size) {
  if (ta::ShouldFail(ta::Family::kMalloc))
    return ta::FailWithNull();
  return ta::GetNext()->memalign(alignment, size);
}

} // extern "C"

using std::align_val_t;
using std::nothrow_t;
using std::size_t;

// Passing this as the alignment makes Allocate use malloc rather than posix_memalign for the plain
// forms.
constexpr size_t kPlain = alignof(std::max_align_t);

void *operator new(size_t size) {
  return ta::NewOrThrow(ta::kNew, size, kPlain);
}
void *operator new[](size_t size) {
  return ta::NewOrThrow(ta::kNewArray, size, kPlain);
}
void *operator new(size_t size, align_val_t al) {
  // The aligned forms pass the alignment twice: as a size for Allocate and as align_val_t for the
  // sanitizer's operator, which takes the same arguments as this one.
  return ta::NewOrThrow<align_val_t>(ta::kNewAligned, size,
                                     static_cast<size_t>(al), al);
}
void *operator new[](size_t size, align_val_t al) {
  return ta::NewOrThrow<align_val_t>(ta::kNewArrayAligned, size,
                                     static_cast<size_t>(al), al);
}
void *operator new(size_t size, const nothrow_t &tag) noexcept {
  return ta::NewOrNull<const nothrow_t &>(ta::kNewNothrow, size, kPlain, tag);
}
void *operator new[](size_t size, const nothrow_t &tag) noexcept {
  return ta::NewOrNull<const nothrow_t &>(ta::kNewArrayNothrow, size, kPlain,
                                          tag);
}
void *operator new(size_t size, align_val_t al, const nothrow_t &tag) noexcept {
  return ta::NewOrNull<align_val_t, const nothrow_t &>(
      ta::kNewAlignedNothrow, size, static_cast<size_t>(al), al, tag);
}
void *operator new[](size_t size, align_val_t al,
                     const nothrow_t &tag) noexcept {
  return ta::NewOrNull<align_val_t, const nothrow_t &>(
      ta::kNewArrayAlignedNothrow, size, static_cast<size_t>(al), al, tag);
}

// Each form goes to the sanitizer's matching operator, so it can check that a block is released by
// the form that allocated it; without a runtime, every form ends in Release.
void operator delete(void *p) noexcept { ta::Delete(ta::kDelete, p); }
void operator delete[](void *p) noexcept { ta::Delete(ta::kDeleteArray, p); }
void operator delete(void *p, size_t size) noexcept {
  ta::Delete<size_t>(ta::kDeleteSized, p, size);
}
void operator delete[](void *p, size_t size) noexcept {
  ta::Delete<size_t>(ta::kDeleteArraySized, p, size);
}
void operator delete(void *p, align_val_t al) noexcept {
  ta::Delete<align_val_t>(ta::kDeleteAligned, p, al);
}
void operator delete[](void *p, align_val_t al) noexcept {
  ta::Delete<align_val_t>(ta::kDeleteArrayAligned, p, al);
}
void operator delete(void *p, size_t size, align_val_t al) noexcept {
  ta::Delete<size_t, align_val_t>(ta::kDeleteSizedAligned, p, size, al);
}
void operator delete[](void *p, size_t size, align_val_t al) noexcept {
  ta::Delete<size_t, align_val_t>(ta::kDeleteArraySizedAligned, p, size, al);
}
void operator delete(void *p, const nothrow_t &tag) noexcept {
  ta::Delete<const nothrow_t &>(ta::kDeleteNothrow, p, tag);
}
void operator delete[](void *p, const nothrow_t &tag) noexcept {
  ta::Delete<const nothrow_t &>(ta::kDeleteArrayNothrow, p, tag);
}
void operator delete(void *p, align_val_t al, const nothrow_t &tag) noexcept {
  ta::Delete<align_val_t, const nothrow_t &>(ta::kDeleteAlignedNothrow, p, al,
                                             tag);
}
void operator delete[](void *p, align_val_t al,
                       const nothrow_t &tag) noexcept {
  ta::Delete<align_val_t, const nothrow_t &>(ta::kDeleteArrayAlignedNothrow, p,
                                             al, tag);
}
