// The one place that reaches into Abseil's internal headers and namespaces
// (spin locks, the cycle clock, the low-level allocator, thread identities,
// raw-logging hooks, the call-once word and spin-lock waits, the zone-source hook type, unaligned
// little-endian access, CityHash). The rest of the tree names these through
// base::abseil, so an Abseil upgrade that moves or renames one of them
// touches this file only. Add nothing here that a public Abseil header
// already offers.
#ifndef BASE_ABSEIL_INTERNAL_H_
#define BASE_ABSEIL_INTERNAL_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "absl/base/call_once.h"
#include "absl/base/internal/cycleclock.h"
#include "absl/base/internal/endian.h"
#include "absl/base/internal/low_level_alloc.h"
#include "absl/base/internal/raw_logging.h"  // also ABSL_RAW_LOG, ABSL_RAW_CHECK
#include "absl/base/internal/spinlock.h"
#include "absl/base/internal/spinlock_wait.h"
#include "absl/base/internal/thread_identity.h"
#include "absl/hash/internal/city.h"
#include "absl/synchronization/internal/per_thread_sem.h"
#include "absl/time/internal/cctz/include/cctz/zone_info_source.h"

namespace base::abseil {

using CycleClock = absl::base_internal::CycleClock;
using LowLevelAlloc = absl::base_internal::LowLevelAlloc;
using SpinLock = absl::base_internal::SpinLock;
using SpinLockHolder = absl::base_internal::SpinLockHolder;
using ThreadIdentity = absl::base_internal::ThreadIdentity;
using PerThreadSem = absl::synchronization_internal::PerThreadSem;
using ZoneInfoSource = absl::time_internal::cctz::ZoneInfoSource;

// Scheduling modes of SpinLock and the call-once primitive.
inline constexpr absl::base_internal::SchedulingMode kScheduleKernelOnly =
    absl::base_internal::SCHEDULE_KERNEL_ONLY;
inline constexpr absl::base_internal::SchedulingMode kScheduleCooperativeAndKernel =
    absl::base_internal::SCHEDULE_COOPERATIVE_AND_KERNEL;

// Values of a call-once word: not run, running, running with callers
// waiting, done.
inline constexpr uint32_t kOnceInit = absl::base_internal::kOnceInit;
inline constexpr uint32_t kOnceRunning = absl::base_internal::kOnceRunning;
inline constexpr uint32_t kOnceWaiter = absl::base_internal::kOnceWaiter;
inline constexpr uint32_t kOnceDone = absl::base_internal::kOnceDone;

// Waiting on a word until one of several transitions succeeds (futex-based,
// allocates nothing), and waking its waiters.
using SpinLockWaitTransition = absl::base_internal::SpinLockWaitTransition;
template <int n>
uint32_t SpinLockWait(std::atomic<uint32_t>* word, const SpinLockWaitTransition (&transitions)[n]) {
  return absl::base_internal::SpinLockWait(word, n, transitions, kScheduleKernelOnly);
}
inline void SpinLockWake(std::atomic<uint32_t>* word, bool all) {
  absl::base_internal::SpinLockWake(word, all);
}

// The calling thread's identity, or null where it has none yet (making one
// takes Abseil's low-level allocator, which ends the process when the
// system refuses memory).
inline ThreadIdentity* CurrentThreadIdentityIfPresent() {
  return absl::base_internal::CurrentThreadIdentityIfPresent();
}

// Hooks of Abseil's raw logging (ABSL_RAW_LOG and Abseil's own internal log).
using absl::raw_logging_internal::RegisterAbortHook;
using absl::raw_logging_internal::RegisterInternalLogFunction;
using absl::raw_logging_internal::RegisterLogFilterAndPrefixHook;
inline void InternalLog(absl::LogSeverity severity, const char* file, int line,
                        const std::string& message) {
  absl::raw_logging_internal::internal_log_function(severity, file, line, message);
}

inline uint32_t LoadLittleEndian32(const void* p) { return absl::little_endian::Load32(p); }
inline uint64_t LoadLittleEndian64(const void* p) { return absl::little_endian::Load64(p); }
inline void StoreLittleEndian64(void* p, uint64_t v) { absl::little_endian::Store64(p, v); }

inline uint32_t CityHash32(const char* s, size_t len) {
  return absl::hash_internal::CityHash32(s, len);
}

}  // namespace base::abseil

#endif  // BASE_ABSEIL_INTERNAL_H_
