// Watchdog: a per-thread deadline. The watched thread pushes its deadline
// forward with Alive(); the periodic check (run by the thread liveness
// watcher, about every 3 s) finds watchdogs whose deadline passed more than
// 4 s ago and are not paused. An expired watchdog runs its expiry callback
// (with the registry unlocked) and is re-armed; one without a callback ends
// the process after a report with the watched thread's user and kernel
// stacks.
//
// The process-wide registry does not exist until a watchdog is added, which
// nothing in this library does; the check then returns at once.
#ifndef THREAD_WATCHDOG_H_
#define THREAD_WATCHDOG_H_

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/callback.h"
#include "base/logging.h"

class Watchdog {
 public:
  using ExpiryCallback = Callback1<Watchdog*>;

  // Watches the calling thread; timeout in cycle-clock units. A null
  // callback makes expiry fatal.
  Watchdog(std::string name, int64_t timeout_cycles, std::shared_ptr<ExpiryCallback> callback);

  // Moves the deadline to now + timeout.
  void Alive();
  void set_paused(bool paused) { paused_.store(paused); }
  void set_deadline(int64_t deadline) { deadline_.store(deadline); }

  const std::string& name() const { return name_; }
  int64_t deadline() const { return deadline_.load(); }
  int64_t timeout() const { return timeout_.load(); }
  int32_t thread_id() const { return thread_id_; }
  int32_t fired() const { return fired_.load(std::memory_order_acquire); }

 private:
  friend struct WatchdogInternal;

  std::atomic<int64_t> deadline_;
  std::atomic<bool> paused_{false};
  int32_t thread_id_;
  pthread_t thread_handle_;
  std::shared_ptr<ExpiryCallback> callback_;
  std::atomic<int32_t> fired_{0};
  int32_t generation_ = 0;
  int32_t index_ = -1;
  std::string name_;
  std::atomic<int64_t> timeout_;
};

// Adds a watchdog to the process-wide registry (creating it), or removes it.
void AddWatchdog(Watchdog* watchdog);
void RemoveWatchdog(Watchdog* watchdog);

// The periodic check (see above).
void RunWatchdogCheck();

// Writes the report of an expired watchdog through writer and ends the
// process.
[[noreturn]] void WatchdogExpiredFatal(Watchdog* watchdog);

// Dumps the watched thread's user stack (and, when readable, its kernel
// stack) through writer.
void DumpWatchedThread(const Watchdog* watchdog, base::logging_internal::Writer writer,
                       void* writer_arg);

#endif  // THREAD_WATCHDOG_H_
