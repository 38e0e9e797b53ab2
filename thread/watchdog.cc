/*
 * Keeps a process-wide list of watchdogs, each holding a cycle-clock deadline for the thread that
 * built it. AddWatchdog and RemoveWatchdog edit the list under registry_mutex, keep each
 * watchdog's index equal to its slot, and give each registration a fresh generation.
 * RunWatchdogCheck works in three steps. Under the lock it picks watchdogs more than 4 s past
 * their deadline that are neither paused nor already fired, and marks them fired. It then runs
 * their callbacks unlocked and re-arms them. Finally it relocks and clears the marker only on
 * registrations that are unchanged. A watchdog without a callback goes to WatchdogExpiredFatal
 * instead, which writes a report and the thread's stacks and ends the process.
 */
#include "thread/watchdog.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "absl/base/const_init.h"
#include "base/abseil_internal.h"
#include "absl/synchronization/mutex.h"
#include "base/sysinfo.h"
#include "base/timer.h"
#include "thread/thread.h"

// Friend accessors that let the registry code read and set Watchdog's private bookkeeping without
// adding public setters.
struct WatchdogInternal {
  static int32_t& generation(Watchdog* w) { return w->generation_; }
  static int32_t& index(Watchdog* w) { return w->index_; }
  static std::atomic<int32_t>& fired(Watchdog* w) { return w->fired_; }
  static bool paused(const Watchdog* w) { return w->paused_.load(); }
  static const std::shared_ptr<Watchdog::ExpiryCallback>& callback(const Watchdog* w) {
    return w->callback_;
  }
  static pthread_t handle(const Watchdog* w) { return w->thread_handle_; }
};

namespace {

// Constant-initialised, so it can be locked from other files' static initialisers before this
// file's dynamic initialisation has run.
ABSL_CONST_INIT absl::Mutex registry_mutex(absl::kConstInit);
// Created by the first AddWatchdog and not freed here; while it is null, every reader returns at
// once. It stores pointers without owning them, so a watchdog has to be removed before it is
// destroyed.
std::vector<Watchdog*>* registry ABSL_GUARDED_BY(registry_mutex) = nullptr;
// Starts at 0 and is pre-incremented, so the first registration gets generation 1.
int32_t registry_generation ABSL_GUARDED_BY(registry_mutex) = 0;
// Written by each check under the lock and read after the lock is dropped, to re-arm the watchdogs
// that fired.
std::atomic<int64_t> last_check_time{0};

// The kernel thread id, which is the id that AcceptWatchedThread compares and that
// /proc/<tid>/stack is read with.
int32_t GetTid() { return static_cast<int32_t>(syscall(SYS_gettid)); }

int64_t MsOfCycles(int64_t cycles) {
  return static_cast<int64_t>(cycles * GetCycleClockRates().ms_per_cycle);
}

struct ExpiredEntry {
  Watchdog* watchdog;
  int32_t index;
  int32_t generation;
  std::shared_ptr<Watchdog::ExpiryCallback> callback;
};

// Tries the stored slot first and falls back to a scan, because removals made while callbacks ran
// can shift slots. Example: an entry snapped at index 2 moves to 1 when slot 0 is removed; the
// fast test fails and the scan still finds it.
bool StillRegistered(Watchdog* w, int32_t index) ABSL_EXCLUSIVE_LOCKS_REQUIRED(registry_mutex) {
  if (registry == nullptr) return false;
  if (index >= 0 && static_cast<size_t>(index) < registry->size() && (*registry)[index] == w) {
    return true;
  }
  for (Watchdog* other : *registry) {
    if (other == w) return true;
  }
  return false;
}

// One object is passed as the void* argument to both the filter and the per-thread printer, so the
// filter can report through found.
struct WatchedThreadDump {
  int32_t thread_id;
  bool found = false;
  base::logging_internal::Writer writer;
  void* writer_arg;
};

// Limits DumpThreadStacks to the watched thread id and records that it was seen.
bool AcceptWatchedThread(void* arg, LiveThread* thread) {
  auto* dump = static_cast<WatchedThreadDump*>(arg);
  if (thread->thread_id() != dump->thread_id) return false;
  dump->found = true;
  return true;
}

// Collects at most 20 addresses: the signal-context PC first when there is one, then unwound
// frames. With a PC and 25 frames, it keeps the PC and the first 19 frames. The first address is
// passed as the PC and the rest as callers.
void PrintWatchedStack(void* arg, LiveThread* thread, const ThreadStackInfo* stack) {
  if (stack == nullptr) return;
  auto* dump = static_cast<WatchedThreadDump*>(arg);
  void* entries[20];
  int count = 0;
  void* pc = stack->has_context ? PCFromSignalContext(&stack->context) : nullptr;
  if (pc != nullptr) entries[count++] = pc;
  for (int i = 0; i < stack->depth && count < 20; ++i) entries[count++] = stack->frames[i];
  if (count == 0) return;
  base::logging_internal::DumpStackTraceFromPc(entries[0], entries + 1, count - 1, dump->writer,
                                               dump->writer_arg);
}

}  // namespace

// Captures the thread id and pthread handle of the calling thread, so a watchdog has to be built
// on the thread it watches; the first deadline is now plus timeout.
Watchdog::Watchdog(std::string name, int64_t timeout_cycles,
                   std::shared_ptr<ExpiryCallback> callback)
    : deadline_(base::abseil::CycleClock::Now() + timeout_cycles),
      thread_id_(GetTid()),
      thread_handle_(pthread_self()),
      callback_(std::move(callback)),
      name_(std::move(name)),
      timeout_(timeout_cycles) {}

void Watchdog::Alive() {
  deadline_.store(base::abseil::CycleClock::Now() + timeout_.load());
}

void AddWatchdog(Watchdog* watchdog) {
  absl::MutexLock lock(&registry_mutex);
  // The registry is created lazily here, which is why a check before any AddWatchdog finds
  // nothing.
  if (registry == nullptr) registry = new std::vector<Watchdog*>();
  WatchdogInternal::index(watchdog) = static_cast<int32_t>(registry->size());
  // Each registration, including re-adding the same watchdog, gets a new number; RunWatchdogCheck
  // compares it to tell an unchanged registration from a new one.
  WatchdogInternal::generation(watchdog) = ++registry_generation;
  registry->push_back(watchdog);
}

void RemoveWatchdog(Watchdog* watchdog) {
  absl::MutexLock lock(&registry_mutex);
  if (registry == nullptr) return;
  // Removes only the first match; a pointer that is not registered leaves everything unchanged.
  for (size_t i = 0; i < registry->size(); ++i) {
    if ((*registry)[i] != watchdog) continue;
    registry->erase(registry->begin() + static_cast<ptrdiff_t>(i));
    // Renumbers the later entries so index keeps equal to slot: removing b from [a,b,c] moves c's
    // index from 2 to 1.
    for (size_t j = i; j < registry->size(); ++j) {
      WatchdogInternal::index((*registry)[j]) = static_cast<int32_t>(j);
    }
    // -1 marks the watchdog as unregistered.
    WatchdogInternal::index(watchdog) = -1;
    return;
  }
}

void RunWatchdogCheck() {
  std::vector<ExpiredEntry> expired;
  {
    absl::MutexLock lock(&registry_mutex);
    if (registry == nullptr) return;
    const int64_t now = base::abseil::CycleClock::Now();
    last_check_time.store(now);
    // The 4 s grace in cycles. Example: with now at T, a deadline at T−2 s is skipped and one at
    // T−10 s expires.
    const int64_t grace = static_cast<int64_t>(4 * GetCycleClockRates().cycles_per_second);
    // A thread id, stored in fired as a nonzero marker of which checker took the watchdog.
    const int32_t checker = GetTid();
    for (Watchdog* w : *registry) {
      if (w->deadline() + grace >= now || WatchdogInternal::paused(w) || w->fired() != 0) {
        continue;
      }
      // Does not return, so a callback-less watchdog ends the process here, with the lock held.
      if (WatchdogInternal::callback(w) == nullptr) WatchdogExpiredFatal(w);
      // While set, the marker keeps both later checks and a check run from inside the callback
      // from selecting this watchdog again.
      WatchdogInternal::fired(w).store(checker, std::memory_order_release);
      // Snapshots the index, generation and a shared reference to the callback, so the callback
      // stays alive while it runs unlocked.
      expired.push_back({w, WatchdogInternal::index(w), WatchdogInternal::generation(w),
                         WatchdogInternal::callback(w)});
    }
  }
  // Runs unlocked so callbacks may call AddWatchdog, RemoveWatchdog or RunWatchdogCheck without
  // deadlocking on registry_mutex.
  for (ExpiredEntry& entry : expired) {
    entry.callback->Run(entry.watchdog);
    // Re-arms from the stored check time rather than from when the callback ended.
    entry.watchdog->set_deadline(last_check_time.load() + entry.watchdog->timeout());
  }
  absl::MutexLock lock(&registry_mutex);
  // Clears the marker only if the same registration is still present. A watchdog removed, or
  // removed and re-added, during its callback keeps fired set, and later checks skip it.
  for (ExpiredEntry& entry : expired) {
    if (StillRegistered(entry.watchdog, entry.index) &&
        WatchdogInternal::generation(entry.watchdog) == entry.generation) {
      WatchdogInternal::fired(entry.watchdog).store(0, std::memory_order_release);
    }
  }
}

void DumpWatchedThread(const Watchdog* watchdog, base::logging_internal::Writer writer,
                       void* writer_arg) {
  const int32_t tid = watchdog->thread_id();
  ABSL_RAW_LOG(ERROR, "Stack trace of thread %d:", tid);
  // found starts false; AcceptWatchedThread sets it when the thread is met.
  WatchedThreadDump dump{tid, false, writer, writer_arg};
  ThreadStackDumpOptions options;
  options.per_thread = PrintWatchedStack;
  options.per_thread_arg = &dump;
  options.filter = AcceptWatchedThread;
  options.filter_arg = &dump;
  options.timeout_ms = 10000;
  options.never_block = false;
  // A nonzero count means the user stack of some matched thread could not be taken.
  const int failures = DumpThreadStacks(options, nullptr);
  if (dump.found) {
    ABSL_RAW_LOG(ERROR, "Stack dump of thread %d done.", tid);
  } else {
    ABSL_RAW_LOG(ERROR, "Thread %d not found.", tid);
  }
  if (failures > 0) writer("Unable to extract user stack.\n", writer_arg);
  std::string kernel_stack;
  // A negative result means /proc/<tid>/stack could not be read.
  if (ReadProcFile("/proc/%d/stack", tid, 1024, &kernel_stack) >= 0) {
    writer("Kernel stack is:\n", writer_arg);
    writer(kernel_stack.c_str(), writer_arg);
  } else {
    writer("Kernel stack unavailable.\n", writer_arg);
  }
}

void WatchdogExpiredFatal(Watchdog* w) {
  const int64_t now = base::abseil::CycleClock::Now();
  const int64_t timeout = w->timeout();
  // timeout + now − deadline equals now minus the last Alive() call, since Alive() sets deadline
  // to that call's time plus timeout. Example: a 3 s timeout with the deadline set to now−20 s
  // gives 23 s, truncated to whole seconds.
  const int seconds_since = static_cast<int>(MsOfCycles(timeout + now - w->deadline()) / 1000);
  // Wall-clock time of the last Alive() call, used for the HH:MM:SS field.
  const time_t moment = time(nullptr) - seconds_since;
  struct tm local;
  localtime_r(&moment, &local);
  char buffer[400];
  int n = snprintf(buffer, sizeof(buffer), "Watchdog: %s (pthread id: %lx, tid: %u) expired; ",
                   w->name().c_str(), static_cast<unsigned long>(WatchdogInternal::handle(w)),
                   static_cast<unsigned>(w->thread_id()));
  // A negative result (an output error) restarts at 0. An n of 400 or more means the first part
  // was truncated, and the second part is skipped.
  if (n < 0) n = 0;
  if (n < static_cast<int>(sizeof(buffer))) {
    snprintf(buffer + n, sizeof(buffer) - n,
             "Thread id %d last called Alive() %ds ago (%02d:%02d:%02d) timeout is %d\n",
             w->thread_id(), seconds_since, local.tm_hour, local.tm_min, local.tm_sec,
             static_cast<int>(MsOfCycles(timeout) / 1000));
  }
  ABSL_RAW_LOG(ERROR, "%s", buffer);
  // Writes the stacks to stderr before LOG(FATAL) ends the process.
  DumpWatchedThread(w, base::logging_internal::WriteToStderrKeepErrno, nullptr);
  LOG(FATAL) << buffer;
  abort();
}
