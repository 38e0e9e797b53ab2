// Abseil's mutex deadlock detection is switched off for the whole process
// before any static initialiser of ours runs.
//
// Debian builds Abseil without NDEBUG, so every absl::Mutex::Lock would feed
// a lock-order graph kept by Abseil's low-level allocator, which ends the
// process when the system refuses it memory (mmap). The library must answer
// an allocation failure, not die of one, and the graph is a debugging aid:
// with OnDeadlockCycle::kIgnore, Lock, Unlock and ~Mutex never touch it.
//
// This object is part of base_logging, which every program, test and shared
// library of the tree links as objects (never picked from an archive), so
// the constructor below is always present. Its priority puts it before the
// default-priority static initialisers of the same program or library.
#include "absl/synchronization/mutex.h"

namespace base {
namespace {

__attribute__((constructor(101))) void SwitchOffMutexDeadlockDetection() {
  absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore);
}

}  // namespace
}  // namespace base
