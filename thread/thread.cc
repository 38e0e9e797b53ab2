/*
 * Runs named pthreads and keeps a process-wide registry of live threads that can be walked and
 * asked for their stacks. Thread::Start creates the pthread; ThreadBody builds a LiveThread on the
 * new thread, stores it in a per-thread slot, pushes it onto a lock-free pending stack, then calls
 * Run. UnregisterLiveThread, given to PerThread as the slot's cleanup, deletes the LiveThread,
 * whose destructor unlinks it. ForEachLiveThread and TryForEachLiveThread drain pending entries
 * into a circular list and visit them; DumpThreadStacks uses them to signal each thread so that it
 * captures its own stack. The first Start also installs that signal and starts detached watcher
 * threads for exit hangs and thread liveness.
 */
#include "thread/thread.h"

#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "absl/base/call_once.h"
#include "absl/base/const_init.h"
#include "base/abseil_internal.h"
#include "base/ignore_leak.h"
#include "absl/debugging/stacktrace.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/logging.h"
#include "base/malloc_extension.h"
#include "base/base_flags.h"
#include "base/harbecinit.h"
#include "base/per_thread.h"
#include "base/process_state.h"
#include "base/signal_policy.h"
#include "base/thread_context.h"
#include "thread/watchdog.h"

// Accessors of LiveThread's private fields for the registry and the thread body.
struct LiveThreadAccess {
  // Link of the lock-free pending stack; set back to null once Drain links the thread into the
  // list.
  static LiveThread*& pending_next(LiveThread* t) { return t->pending_next_; }
  // Generation at which Drain linked the thread; INT64_MAX once removal began, which makes
  // ForEachLiveThread skip it.
  static int64_t& sequence(LiveThread* t) { return t->sequence_; }
  // Count of ForEachLiveThread visits currently running on this entry; Remove waits until it is
  // zero.
  static int64_t& in_use(LiveThread* t) { return t->in_use_; }
  static void SetAltStack(LiveThread* t, void* addr, size_t size) {
    t->alt_signal_stack_addr_ = addr;
    t->alt_signal_stack_size_ = size;
  }
};

namespace {

// Signal sent to a thread to make it capture its own stack in StackDumpSignalHandler.
constexpr int kStackDumpSignal = 30;

// Process-wide settings (nothing in this library changes them).
int32_t default_stack_size = 0;
// With zero, Settings keeps zero sizes, so RequiredStackSize falls back to kDefaultGuardSize and
// kDefaultStackSize.
int32_t default_guard_size = 0;
bool exit_watcher_enabled = true;
bool liveness_watcher_enabled = true;
// Seconds that ExitTimeoutWatcherBody waits after exit starts before sending SIGABRT, scaled by
// the factor k derived from build_information_flag.
int32_t exit_timeout_seconds = 30;
// Nonzero values lengthen every exit timeout: k = 1 + 4 * flag, so flag 1 gives k = 5 and a
// 150-second wait with the default 30.
int32_t build_information_flag = 0;
bool memory_release_enabled = true;
// MemoryReleaseLoop releases about this many bytes for each elapsed second; at 1 or more,
// MallocMemoryReleaseThreadInit also sets tcmalloc_release_rate to 0.0 with SET_FLAG_IF_DEFAULT.
int64_t memory_release_rate = 1048576;  // bytes per second

// Kernel thread id, distinct from pthread_t; used in LiveThread names and in the dead-thread
// message.
int32_t GetTid() { return static_cast<int32_t>(syscall(SYS_gettid)); }

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// Read once during static initialisation, so PCFromSignalContext, which runs in signal handlers,
// never calls sysconf.
const size_t page_size_at_load = PageSize();

// page must be a power of two; for example, n = 5000 and page = 4096 give 8192, and 0 stays 0.
size_t RoundUp(size_t n, size_t page) { return (n + page - 1) & ~(page - 1); }

// Sleeps the whole duration, restarting after signals.
void SleepFor(int64_t milliseconds) {
  // Splits milliseconds into seconds and nanoseconds; for example, 2500 becomes 2 s and 500000000
  // ns.
  struct timespec request = {static_cast<time_t>(milliseconds / 1000),
                             static_cast<long>((milliseconds % 1000) * 1000000)};
  struct timespec remaining;
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

// Uses raw write on descriptor 2, so it can run in signal handlers and exit paths; loops over
// short writes, stops on an error or a zero write, and leaves errno as the caller had it.
void WriteStderr(const char* text) {
  const int saved = errno;
  size_t length = strlen(text);
  while (length > 0) {
    const ssize_t n = write(2, text, length);
    if (n <= 0) break;
    text += n;
    length -= static_cast<size_t>(n);
  }
  errno = saved;
}

// ---- registry -------------------------------------------------------------

class LiveThreadRegistryImpl {
 public:
  // Guards the circular list, generation, and the in_use and sequence fields of linked threads.
  absl::Mutex mu;
  // An empty list is the sentinel pointing at itself in both directions; walks stop when they
  // return to it.
  LiveThreadLinks sentinel;  // circular list
  // Incremented each time Drain links a non-empty batch; every thread in that batch gets this
  // value as its sequence.
  int64_t generation ABSL_GUARDED_BY(mu) = 0;
  // Stack of newly registered threads, pushed without taking mu so that registration does not wait
  // for a running walk.
  std::atomic<LiveThread*> pending{nullptr};

  LiveThreadRegistryImpl() { sentinel.next = sentinel.prev = &sentinel; }

  // Lock-free push: a failed compare-exchange reloads head and the loop rewrites t's link; the
  // release order publishes t's fields to the Drain that takes it.
  void Push(LiveThread* t) {
    LiveThread* head = pending.load(std::memory_order_relaxed);
    do {
      LiveThreadAccess::pending_next(t) = head;
    } while (!pending.compare_exchange_weak(head, t, std::memory_order_release,
                                            std::memory_order_relaxed));
  }

  // Moves all pending threads into the list under mu. Reversing restores push order: pushes A, B,
  // C leave the stack as C, B, A, and the list then ends with A, B, C.
  void Drain() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu) {
    LiveThread* taken = pending.exchange(nullptr, std::memory_order_acquire);
    if (taken == nullptr) return;
    ++generation;
    // The stack holds the newest first; link the oldest first.
    LiveThread* reversed = nullptr;
    while (taken != nullptr) {
      LiveThread* next = LiveThreadAccess::pending_next(taken);
      LiveThreadAccess::pending_next(taken) = reversed;
      reversed = taken;
      taken = next;
    }
    for (LiveThread* t = reversed; t != nullptr;) {
      LiveThread* next = LiveThreadAccess::pending_next(t);
      LiveThreadAccess::pending_next(t) = nullptr;
      LiveThreadAccess::sequence(t) = generation;
      t->prev = sentinel.prev;
      t->next = &sentinel;
      sentinel.prev->next = t;
      sentinel.prev = t;
      t = next;
    }
  }

  // Drains first so that a still-pending t is linked, then marks it so that new walks skip it, and
  // waits until no visitor holds it before unlinking. The next check skips unlinking for a thread
  // that is not in the list.
  void Remove(LiveThread* t) {
    absl::MutexLock lock(&mu);
    Drain();
    LiveThreadAccess::sequence(t) = INT64_MAX;
    // Await releases mu while it waits, which lets a running ForEachLiveThread visit finish and
    // decrement in_use.
    mu.Await(absl::Condition(
        +[](LiveThread* thread) { return LiveThreadAccess::in_use(thread) == 0; }, t));
    if (t->next != nullptr) {
      t->prev->next = t->next;
      t->next->prev = t->prev;
      t->next = t->prev = nullptr;
    }
  }
};

// Never destroyed (threads may still end while the process exits); made in
// static storage, so making it allocates nothing and cannot fail.
LiveThreadRegistryImpl& Registry() {
  alignas(LiveThreadRegistryImpl) static unsigned char storage[sizeof(LiveThreadRegistryImpl)];
  static LiveThreadRegistryImpl* const registry = new (storage) LiveThreadRegistryImpl();
  return *registry;
}

// Zero until RegisterKey first assigns it; CurrentLiveThread reads zero as no thread registered
// yet.
int32_t live_thread_holder_key = 0;

// Per-thread cleanup of the holder slot; deleting the LiveThread unlinks it from the registry
// through its destructor.
void UnregisterLiveThread(void* value) { delete static_cast<LiveThread*>(value); }

// The calling thread's per-thread slot that owns its LiveThread.
struct LiveThreadHolder {
  void** slot;
  LiveThread* get() const { return static_cast<LiveThread*>(*slot); }
  void set(LiveThread* t) const { *slot = t; }
};

// Takes t over, also when it throws (the thread's per-thread block cannot
// be had): t is then deleted, never registered.
void RegisterLiveThread(LiveThread* t) {
  // owned deletes t if RegisterKey or Get throws before the push.
  std::unique_ptr<LiveThread> owned(t);
  PerThread::RegisterKey(&live_thread_holder_key, UnregisterLiveThread);
  LiveThreadHolder holder{PerThread::Get(live_thread_holder_key)};
  const LiveThreadHolder* live_thread_holder = &holder;
  // A thread registers at most once: RegisterCurrentThread checks first, and ThreadBody registers
  // only fresh threads.
  CHECK(static_cast<LiveThread*>(nullptr) == live_thread_holder->get());
  // From here both the registry list and the slot refer to t; the slot's cleanup is what deletes
  // it.
  Registry().Push(owned.release());
  // Storing t in the slot is what lets CurrentLiveThread find it on this thread.
  holder.set(base::IgnoreLeak(t));
}

// ---- stack-dump signal ------------------------------------------------------

using SignalCallback = void (*)(void* arg, const void* context, LiveThread* thread);

// One request at a time: request_mu serialises requesters, the spin lock guards callback, arg,
// target and done against the signal handler, and the handler posts sem_ to wake the requester.
struct StackDumpSignalState {
  absl::Mutex request_mu;
  // Taken inside the signal handler as well as by RunCallbackInThread.
  base::abseil::SpinLock lock{base::abseil::kScheduleKernelOnly};
  SignalCallback callback = nullptr;
  void* arg = nullptr;
  LiveThread* target = nullptr;
  bool done = false;
  sem_t sem_;
  // Set only when sigaction succeeded; RunCallbackInThread refuses every request otherwise.
  bool installed = false;

  StackDumpSignalState() { CHECK(0 == thread::internal::OsSemaphoreInit(&sem_)); }
};

// Stored once with release ordering by InstallStackDumpSignal; readers use acquire, so they see a
// fully built state.
std::atomic<StackDumpSignalState*> stack_dump_state{nullptr};
// Starts as a no-op; the first Start stores DumpAllThreadStacksToLog once the signal is installed.
std::atomic<StackDumpHook> stack_dump_hook{+[](const void*) {}};

// Runs on the signalled thread. The callback runs only if the current request targets this thread,
// so a signal arriving after the requester withdrew does nothing; errno is restored for the
// interrupted code.
void StackDumpSignalHandler(int, siginfo_t*, void* context) {
  const int saved_errno = errno;
  StackDumpSignalState* state = stack_dump_state.load(std::memory_order_acquire);
  LiveThread* self = CurrentLiveThread();
  if (state != nullptr && self != nullptr) {
    state->lock.Lock();
    if (state->callback != nullptr && state->target == self) {
      state->callback(state->arg, context, self);
      state->done = true;
    }
    state->lock.Unlock();
    sem_post(&state->sem_);
  }
  errno = saved_errno;
}

// Asks target to run callback(arg, context, target) on itself through the signal. It waits in
// timeout_ms slices while the thread exists, and stops once done is set or a wait times out. The
// request is withdrawn under the lock before returning, so no handler can run the callback
// afterwards. It returns whether the callback ran; with try_lock, a busy request_mu returns false
// at once.
bool RunCallbackInThread(LiveThread* target, SignalCallback callback, void* arg,
                         int32_t timeout_ms, bool try_lock) {
  StackDumpSignalState* state = stack_dump_state.load(std::memory_order_acquire);
  if (state == nullptr || !state->installed) return false;
  if (try_lock) {
    if (!state->request_mu.TryLock()) return false;
  } else {
    state->request_mu.Lock();
  }
  state->lock.Lock();
  state->callback = callback;
  state->arg = arg;
  state->target = target;
  state->done = false;
  state->lock.Unlock();
  bool done = false;
  if (pthread_kill(target->handle(), kStackDumpSignal) == 0) {
    // Signal 0 only probes whether the thread still exists; once it has ended, the loop stops
    // without waiting further.
    while (pthread_kill(target->handle(), 0) == 0) {
      state->lock.Lock();
      done = state->done;
      state->lock.Unlock();
      if (done) break;
      // A wait interrupted by a signal tries again; only ETIMEDOUT gives up.
      if (thread::internal::OsSemaphoreTimedWait(&state->sem_, timeout_ms) != 0 &&
          errno == ETIMEDOUT) {
        break;
      }
    }
  }
  state->lock.Lock();
  done = state->done;
  state->callback = nullptr;
  state->target = nullptr;
  state->lock.Unlock();
  state->request_mu.Unlock();
  return done;
}

// Fills a ThreadStackInfo for the thread it runs on (signal-safe).
void CaptureStack(void* arg, const void* context, LiveThread* thread) {
  auto* info = static_cast<ThreadStackInfo*>(arg);
  // Up to 32 frames, skipping one; info->frames must hold at least 32 entries.
  info->depth = absl::GetStackTraceWithContext(info->frames, 32, 1, context, nullptr);
  if (context != nullptr) {
    memcpy(&info->context, context, sizeof(info->context));
    info->has_context = true;
  } else {
    memset(&info->context, 0, sizeof(info->context));
    info->has_context = false;
  }
  info->status[0] = '\0';
  // The thread's status text is copied, cut to fit and always NUL-terminated; with no status the
  // string stays empty.
  const ThreadContext* current = FindCurrentThreadContext();
  if (current != nullptr && current->status() != nullptr) {
    strncpy(info->status, current->status(), sizeof(info->status) - 1);
    info->status[sizeof(info->status) - 1] = '\0';
  }
}

// ---- text output ------------------------------------------------------------

// Formats into a caller buffer of n bytes; text that does not fit is cut.
class BoundedTextBuffer {
 public:
  // limit_ is the last byte and is kept for the terminator, so n must be at least 1; for example,
  // n = 8 leaves room for 7 characters.
  BoundedTextBuffer(char* buffer, size_t n) : begin_(buffer), end_(buffer), limit_(buffer + n - 1) {
    *begin_ = '\0';
    *limit_ = '\0';
  }
  template <typename... Args>
  void Append(const absl::FormatSpec<Args...>& format, const Args&... args) {
    const size_t room = static_cast<size_t>(limit_ - end_);
    // room + 1 lets SNPrintF write room characters plus the NUL; on a cut or an error, end_ sticks
    // at limit_, so later appends add nothing.
    const int n = absl::SNPrintF(end_, room + 1, format, args...);
    end_ = (n < 0 || static_cast<size_t>(n) > room) ? limit_ : end_ + n;
  }
  void Clear() {
    end_ = begin_;
    *begin_ = '\0';
  }
  const char* text() const { return begin_; }
  int length() const { return static_cast<int>(end_ - begin_); }

 private:
  char* begin_;
  char* end_;
  char* limit_;
};

// Adapter for dumpers that report text through a C-string callback, such as the stack-trace and
// memory-map dumps.
void WriteToThreadStackWriter(const char* text, void* arg) {
  static_cast<ThreadStackWriter*>(arg)->Write(text, static_cast<int>(strlen(text)));
}

ABSL_CONST_INIT absl::Mutex interpreter_lock_mu(absl::kConstInit);
// Returns the holder's id, or -1 when there is none; read and set only under interpreter_lock_mu.
int64_t (*interpreter_lock_holder_hook)() = nullptr;

// The interpreter-lock line, or "" when no hook names a holder.
std::string InterpreterLockLine() {
  absl::MutexLock lock(&interpreter_lock_mu);
  if (interpreter_lock_holder_hook == nullptr) return "";
  const int64_t holder = interpreter_lock_holder_hook();
  if (holder == -1) return "";
  return absl::StrFormat("--- Python GIL held by thread %llx ---\n",
                         static_cast<unsigned long long>(holder));
}

void WriteInterpreterLockLine(ThreadStackWriter* writer) {
  const std::string line = InterpreterLockLine();
  if (!line.empty()) writer->Write(line.data(), static_cast<int>(line.size()));
}

// ---- helper threads ---------------------------------------------------------

void* HelperTrampoline(void* body) {
  // Bridges a plain void() body to pthread's start-routine signature.
  reinterpret_cast<void (*)()>(body)();
  return nullptr;
}

// Backstop: if the SIGABRT path also hangs, this thread ends the process when its sleep is over.
void* ExitKillerBody(void* seconds) {
  SleepFor(static_cast<int64_t>(reinterpret_cast<intptr_t>(seconds)) * 1000);
  _exit(2);
}

// Polls each second for ProcessExiting, then allows timeout seconds, sends SIGABRT, and calls
// _exit(2) 15*k seconds later. With k = 1 and 30 s, the abort comes at 30 s, _exit at 45 s, and
// the killer thread's _exit at 50 s if this thread itself stalls.
void ExitTimeoutWatcherBody() {
  RegisterCurrentThread("ExitTimeoutWatcher");
  while (!ProcessExiting()) SleepFor(1000);
  const int k = 1 + 4 * build_information_flag;
  const int timeout = k * exit_timeout_seconds;
  pthread_attr_t attr;
  pthread_t killer;
  // If the killer thread cannot be started, the process exits at once.
  if (pthread_attr_init(&attr) != 0 ||
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) != 0 ||
      pthread_create(&killer, &attr, ExitKillerBody,
                     reinterpret_cast<void*>(static_cast<intptr_t>(15 * k + timeout + 5))) != 0) {
    _exit(2);
  }
  pthread_attr_destroy(&attr);
  SleepFor(static_cast<int64_t>(timeout) * 1000);
  WriteStderr("exit() hanging: killing process with SIGABRT\n");
  kill(getpid(), SIGABRT);
  SleepFor(static_cast<int64_t>(15 * k) * 1000);
  WriteStderr("exit() hanging: exiting process with _exit()\n");
  _exit(2);
}

// Ticks the per-thread semaphore of each thread that has a thread identity; returning true
// continues the walk.
bool TickThread(LiveThread* thread, void*) {
  if (thread->identity() != nullptr) {
    base::abseil::PerThreadSem::Tick(thread->identity());
  }
  return true;
}

// ESRCH means the pthread has ended while its entry is still registered; the thread is reported
// and the walk stops.
bool CheckThreadAlive(LiveThread* thread, void*) {
  if (pthread_kill(thread->handle(), 0) == ESRCH) {
    char line[100];
    snprintf(line, sizeof(line), "Thread pthread_t=0x%lx gettid=%lu is dead\n",
             static_cast<unsigned long>(thread->handle()),
             static_cast<unsigned long>(thread->thread_id()));
    WriteStderr(line);
    return false;
  }
  return true;
}

// Every second it ticks all threads. Every 30 iterations, starting at iteration 0, it checks
// liveness and aborts 2.5 s after a dead thread is found; every 3 iterations it runs the watchdog
// check.
void ThreadLivenessWatcherBody() {
  RegisterCurrentThread("ThreadLivenessWatcher");
  for (int64_t iteration = 0;; ++iteration) {
    SleepFor(1000);
    ForEachLiveThread(TickThread, nullptr);
    if (iteration % 30 == 0 && !ForEachLiveThread(CheckThreadAlive, nullptr)) {
      SleepFor(2500);
      abort();
    }
    if (iteration % 3 == 0) RunWatchdogCheck();
  }
}

// atexit handler: marks the process as exiting, which starts ExitTimeoutWatcherBody's countdown.
void SetProcessExitingAtExit() { SetProcessExiting(); }

// Releases memory in proportion to elapsed wall time: 1.0 s at the default 1048576 bytes per
// second releases 1048576 bytes. The int cast drops fractions, so a gap worth less than one byte
// releases nothing.
void MemoryReleaseLoop() {
  base::MallocMarkThreadIdle();
  double previous = absl::ToDoubleSeconds(absl::Now() - absl::UnixEpoch());
  for (;;) {
    const double now = absl::ToDoubleSeconds(absl::Now() - absl::UnixEpoch());
    const int bytes = static_cast<int>((now - previous) * memory_release_rate);
    if (bytes > 0) base::MallocReleaseMemoryToSystem(static_cast<size_t>(bytes));
    SleepFor(1000);
    previous = now;
  }
}

// Module initialiser; starts one MemoryReleaser thread unless release is disabled.
void MallocMemoryReleaseThreadInit() {
  if (!memory_release_enabled) return;
  if (memory_release_rate >= 1) {
    base::SetFlagValueByName("tcmalloc_release_rate", "0.0", base::SET_FLAG_IF_DEFAULT);
  }
  Thread* releaser = new ClosureThread(Thread::Settings(), "MemoryReleaser",
                                       MakePermanentFunctionCallback(MemoryReleaseLoop));
  releaser->Start();
}

// Load time: the registry, the loading thread as "main" and the module
// initialiser of the memory releaser. Where memory is short at load, the
// loading thread stays unregistered (it is then left out of stack dumps)
// rather than ending the process from a static initialiser.
bool InitThreadModule() {
  // Builds the registry before any thread can register or walk it.
  Registry();
  try {
    RegisterCurrentThread("main");
  } catch (const std::bad_alloc&) {
  }
  return true;
}

// Runs InitThreadModule during static initialisation of this translation unit.
const bool thread_module_initialized = InitThreadModule();
base::ModuleInitializer memory_release_initializer("module", "malloc_memory_release_thread",
                                                   MallocMemoryReleaseThreadInit);

}  // namespace

// ---- semaphores ---------------------------------------------------------------

namespace thread {
namespace internal {

// Semaphore shared only within the process and starting at zero; returns 0 on success or -1.
int OsSemaphoreInit(sem_t* sem) { return sem_init(sem, 0, 0) == 0 ? 0 : -1; }

// EBUSY from sem_destroy counts as success, and errno is put back as it was.
int OsSemaphoreDestroy(sem_t* sem) {
  const int saved = errno;
  if (sem_destroy(sem) == 0) return 0;
  if (errno == EBUSY) {
    errno = saved;
    return 0;
  }
  return -1;
}

// sem_timedwait takes an absolute CLOCK_REALTIME deadline, so the timeout is added to the current
// time with a carry: now 5.9 s plus 250 ms gives 6.15 s. Returns sem_timedwait's result, which is
// -1 with errno set on a timeout or a signal.
int OsSemaphoreTimedWait(sem_t* sem, int64_t timeout_ms) {
  struct timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += static_cast<time_t>(timeout_ms / 1000);
  deadline.tv_nsec += static_cast<long>((timeout_ms % 1000) * 1000000);
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  return sem_timedwait(sem, &deadline);
}

}  // namespace internal
}  // namespace thread

// ---- Thread -------------------------------------------------------------------

Thread::Settings::Settings()
    : stack_size(default_stack_size), guard_size(default_guard_size) {}

// For example, "worker-2" and the empty prefix pass, while "2worker" and "a b" fail.
bool Thread::IsValidNamePrefix(absl::string_view prefix) {
  if (!prefix.empty() && absl::ascii_isdigit(prefix[0])) return false;
  for (const char c : prefix) {
    if (!absl::ascii_isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

Thread::Thread(const Settings& settings, absl::string_view name_prefix)
    : name_prefix_(name_prefix), settings_(settings) {
  // An invalid prefix is only logged; the thread is still constructed.
  if (!IsValidNamePrefix(name_prefix_)) {
    ABSL_RAW_LOG(ERROR,
                 "Thread name prefix \"%s\" contains a disallowed character: names may "
                 "contain only A-Z, a-z, 0-9, - and _ and may not start with a digit.",
                 name_prefix_.c_str());
  }
  // Start posts tid_set_sem_ after pthread_create has stored handle_; ThreadBody waits on it
  // before it goes on.
  CHECK(0 == thread::internal::OsSemaphoreInit(&tid_set_sem_));
}

Thread::~Thread() {
  if (must_be_joined_) {
    ABSL_RAW_LOG(ERROR,
                 "Joinable thread was not joined.  This will likely leak resources "
                 "associated with the thread.");
  }
  thread::internal::OsSemaphoreDestroy(&tid_set_sem_);
}

// The guard size is rounded up to pages, and the stack size times multiplier is added to it. For
// example, guard_size 5000, page 4096, stack_size 65536 and multiplier 2 give a guard of 8192 and
// a result of 139264.
size_t Thread::RequiredStackSize(const Settings& settings, size_t page_size,
                                 size_t multiplier, size_t* guard) {
  *guard = RoundUp(settings.guard_size != 0 ? settings.guard_size : kDefaultGuardSize,
                   page_size);
  const size_t stack = settings.stack_size != 0 ? settings.stack_size : kDefaultStackSize;
  return *guard + stack * multiplier;
}

// Valid only once, after Start of a joinable thread; clearing must_be_joined_ stops the destructor
// from logging.
void Thread::Join() {
  CHECK(must_be_joined_) << "only a started joinable thread can be joined";
  CHECK_EQ(pthread_join(handle_, nullptr), 0);
  must_be_joined_ = false;
}

void Thread::Start() {
  ABSL_RAW_CHECK(!created_, "Thread is not restartable! Do not call Start() more than once.");
  created_ = true;
  must_be_joined_ = settings_.joinable;

  // The first Start in the process installs the stack-dump signal and starts the helper threads;
  // each call_once body runs once, even under concurrent Starts.
  static absl::once_flag stack_dump_once;
  absl::call_once(stack_dump_once, [] {
    if (InstallStackDumpSignal()) stack_dump_hook.store(DumpAllThreadStacksToLog);
  });
  static absl::once_flag exit_watcher_once;
  absl::call_once(exit_watcher_once, [] {
    if (!exit_watcher_enabled) return;
    StartHelperThread(ExitTimeoutWatcherBody);
    // At exit this sets the flag that the watcher started above polls.
    atexit(SetProcessExitingAtExit);
  });
  static absl::once_flag liveness_once;
  absl::call_once(liveness_once, [] {
    if (liveness_watcher_enabled) StartHelperThread(ThreadLivenessWatcherBody);
  });

  pthread_attr_t attr;
  CHECK(pthread_attr_init(&attr) == 0);
  pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
  const int detach = settings_.joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED;
  CHECK(pthread_attr_setdetachstate(&attr, detach) == 0);

  const size_t page = PageSize();
  size_t guard = 0;
  // The stack is the guard plus the scaled stack size, raised to at least 8192 bytes and rounded
  // up to pages.
  const size_t size = RequiredStackSize(settings_, page, base::StackSizeMultiplier(), &guard);
  if (VLOG_IS_ON(2)) ABSL_RAW_LOG(INFO, "Thread stack size: %ld", static_cast<long>(size));
  const size_t required_stack = RoundUp(std::max<size_t>(size, 8192), page);
  int err = pthread_attr_setstacksize(&attr, required_stack);
  if (err != 0) {
    ABSL_RAW_LOG(FATAL, "pthread_attr_setstacksize: (%s) required_stack = %u, PTHREAD_STACK_MIN= %u",
                 strerror(err), static_cast<unsigned>(required_stack), 8192u);
  }
  err = pthread_attr_setguardsize(&attr, guard);
  if (err != 0) ABSL_RAW_LOG(FATAL, "pthread_attr_setguardsize: (%s)", strerror(err));

  // Priority 3 asks for FIFO real-time scheduling one level below the maximum.
  if (settings_.priority == 3) {
    CHECK(subcontainer_ == nullptr);
    struct sched_param param = {};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO) - 1;
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
    pthread_attr_setschedparam(&attr, &param);
  }

  // The creator's stack is kept so that stack dumps can show where the thread was started.
  creator_depth_ = absl::GetStackTrace(creator_stack_, kMaxCreatorDepth, 0);

  err = pthread_create(&handle_, &attr, ThreadBody, this);
  // EPERM with real-time scheduling is fatal when running as root; otherwise creation is retried
  // with default scheduling.
  if (err == EPERM && settings_.priority == 3) {
    if (geteuid() == 0) {
      sem_post(&tid_set_sem_);
      ABSL_RAW_LOG(FATAL, "pthread_create: %s", strerror(err));
    }
    ABSL_RAW_LOG(INFO, "###### Warning: not running as root -- can't use high-priority threads");
    struct sched_param param = {};
    pthread_attr_setschedpolicy(&attr, SCHED_OTHER);
    pthread_attr_setschedparam(&attr, &param);
    err = pthread_create(&handle_, &attr, ThreadBody, this);
  }
  // Releases ThreadBody only now, after handle_ holds the new pthread_t.
  sem_post(&tid_set_sem_);
  if (err == EAGAIN) {
    ABSL_RAW_LOG(FATAL,
                 "pthread_create failed due to being unable to allocate resources (e.g. memory, "
                 "tid) to construct the thread. This generally indicates that you are trying to "
                 "create too many threads; either by implementation error (leaking threads, "
                 "unbounded thread creation) or configuration error (memory or address space "
                 "limits).");
  } else if (err == ENOMEM) {
    ABSL_RAW_LOG(FATAL,
                 "pthread_create failed due to lack of memory. This might be due to thread stack "
                 "size issue, a possible workaround it to try running with "
                 "--default_thread_stack_size set to something reasonable, or better yet, fixing "
                 "it by with a call to Thread::SetDefaultStackSize() at the start of the "
                 "program.");
  } else if (err != 0) {
    ABSL_RAW_LOG(FATAL, "pthread_create: %s", strerror(err));
  }
  if (pthread_attr_destroy(&attr) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "pthread_attr_destroy(&attr) == 0",
                 "pthread_attr_destroy failed");
  }
}

namespace {

// Runs when a started thread ends through cancellation or pthread_exit.
void ThreadExitCleanup(void*) {
  // The stack, the memory map and the interpreter-lock line go both to stderr and to the log.
  std::string trace;
  base::logging_internal::DumpStackTrace(1, base::logging_internal::WriteToString, &trace);
  std::string map;
  base::logging_internal::DumpMemoryMap(base::logging_internal::WriteToString, &map);
  const std::string lock_line = InterpreterLockLine();
  WriteStderr(trace.c_str());
  WriteStderr(map.c_str());
  WriteStderr(lock_line.c_str());
  LOG(ERROR) << trace;
  LOG(ERROR) << map;
  LOG(ERROR) << lock_line;
}

// Limits the pthread_setname_np failure message to one per process.
std::atomic<bool> thread_name_error_logged{false};

// Maps an alternate signal stack for this thread and records it on the LiveThread, so that the
// destructor can unmap it.
void InstallAlternateSignalStack(LiveThread* live) {
  const size_t size = AlternateSignalStackSize();
  void* addr = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (addr == MAP_FAILED) ABSL_RAW_LOG(FATAL, "mmap for alternate signal stack: %s", strerror(errno));
  stack_t stack = {};
  stack.ss_sp = addr;
  stack.ss_size = size;
  if (sigaltstack(&stack, nullptr) != 0) ABSL_RAW_LOG(FATAL, "sigaltstack: %s", strerror(errno));
  LiveThreadAccess::SetAltStack(live, addr, size);
}

}  // namespace

// Entry of every started Thread. The pushed cleanup dumps diagnostics if Run ends by cancellation
// or pthread_exit; pop(0) skips it on a normal return.
void* Thread::ThreadBody(void* arg) {
  Thread* self = static_cast<Thread*>(arg);
  void* result = nullptr;
  pthread_cleanup_push(ThreadExitCleanup, nullptr);
  auto* live = new LiveThread(self->name_prefix_, self->creator_stack_,
                              std::min(self->creator_depth_, kMaxCreatorDepth));
  if (AlternateSignalStacksEnabled()) InstallAlternateSignalStack(live);
  // Waits for Start's post, retrying after signal interruptions.
  while (sem_wait(&self->tid_set_sem_) != 0 && errno == EINTR) {
  }
  // Thread names are limited to 15 characters plus the NUL, so longer prefixes are cut;
  // "MemoryReleaser" fits.
  const std::string short_name = self->name_prefix_.substr(0, 15);
  const int name_error = pthread_setname_np(pthread_self(), short_name.c_str());
  if (name_error != 0 && !thread_name_error_logged.exchange(true)) {
    LOG(INFO) << "Can't set pthread names: name: " << '"' << self->name_prefix_ << '"'
              << "; error: " << name_error;
  }
  // Registration comes after naming and the alternate stack and before Run, so walks can see the
  // thread while it runs.
  RegisterLiveThread(live);
  const int increment = self->settings_.nice_increment;
  if (increment != 0) {
    // nice may legitimately return -1, so errno is cleared first and tested afterwards.
    errno = 0;
    if (nice(increment) == -1 && errno != 0) {
      LOG(ERROR) << "Error : " << strerror(errno) << "\n"
                 << "Could not change the nice priority level by " << increment;
    } else {
      LOG(INFO) << "Changed the nice priority level by " << increment;
    }
  }
  self->Run();
  pthread_cleanup_pop(0);
  return result;
}

// ---- LiveThread -------------------------------------------------------------------

LiveThread::LiveThread(absl::string_view prefix, void* const* creator_stack,
                       int creator_depth)
    : handle_(pthread_self()),
      identity_(base::abseil::CurrentThreadIdentityIfPresent()),
      thread_id_(GetTid()),
      creator_depth_(std::min(creator_depth, Thread::kMaxCreatorDepth)) {
  // An empty prefix becomes "unnamed"; name_ is prefix/tid, for example "worker/12345".
  const std::string prefix_to_use = prefix.empty() ? "unnamed" : std::string(prefix);
  // strdup and asprintf failures throw bad_alloc, which InitThreadModule catches for the loading
  // thread.
  name_prefix_ = strdup(prefix_to_use.c_str());
  if (name_prefix_ == nullptr) throw std::bad_alloc();
  if (asprintf(&name_, "%s/%lld", prefix_to_use.c_str(), static_cast<long long>(thread_id_)) ==
      -1) {
    free(name_prefix_);
    throw std::bad_alloc();
  }
  // At most kMaxCreatorDepth frames are copied, since creator_depth_ was clamped.
  for (int i = 0; i < creator_depth_; ++i) creator_stack_[i] = creator_stack[i];
}

LiveThread::~LiveThread() {
  // Unlinks first, waiting for running visitors, before the names they may read are freed.
  Registry().Remove(this);
  free(name_prefix_);
  free(name_);
  if (alt_signal_stack_addr_ != nullptr) {
    stack_t disable = {};
    disable.ss_flags = SS_DISABLE;
    // The stack is unmapped only if it could be disabled; otherwise it stays mapped.
    if (sigaltstack(&disable, nullptr) != 0) {
      LOG(ERROR) << "Disabling alternate signal stack failed: " << strerror(errno)
                 << ".  We may be executing on it; leaking it.";
    } else {
      CHECK(munmap(alt_signal_stack_addr_, alt_signal_stack_size_) != -1);
    }
  }
}

// Does nothing for a thread that is already registered; otherwise the current thread gets a
// LiveThread with no creator stack.
void RegisterCurrentThread(absl::string_view name) {
  if (CurrentLiveThread() != nullptr) return;
  RegisterLiveThread(new LiveThread(name, nullptr, 0));
}

LiveThread* CurrentLiveThread() {
  // Before any registration the key is 0, so no slot is looked up.
  if (live_thread_holder_key == 0) return nullptr;
  return static_cast<LiveThread*>(PerThread::Find(live_thread_holder_key));
}

// Visits registered threads in list order and releases mu during each visit. Threads linked after
// the walk began, or being removed, have a sequence above generation and are skipped. in_use keeps
// the visited entry in the list until the visit returns, so continuing from t->next is valid.
// Returns false as soon as visit does.
bool ForEachLiveThread(LiveThreadVisitor visit, void* arg) {
  LiveThreadRegistryImpl& registry = Registry();
  absl::MutexLock lock(&registry.mu);
  registry.Drain();
  const int64_t generation = registry.generation;
  for (LiveThreadLinks* link = registry.sentinel.next; link != &registry.sentinel;) {
    LiveThread* t = static_cast<LiveThread*>(link);
    if (LiveThreadAccess::sequence(t) > generation) {
      link = link->next;
      continue;
    }
    ++LiveThreadAccess::in_use(t);
    registry.mu.Unlock();
    const bool go_on = visit(t, arg);
    registry.mu.Lock();
    --LiveThreadAccess::in_use(t);
    // The early return leaves mu to the MutexLock destructor, which unlocks it once.
    if (!go_on) return false;
    link = t->next;
  }
  return true;
}

// Returns false without visiting when mu is busy. Otherwise it holds mu through every visit, so
// visit must not take mu, and it returns true even when visit stopped the walk.
bool TryForEachLiveThread(LiveThreadVisitor visit, void* arg) {
  LiveThreadRegistryImpl& registry = Registry();
  if (!registry.mu.TryLock()) return false;
  registry.Drain();
  bool go_on = true;
  for (LiveThreadLinks* link = registry.sentinel.next; go_on && link != &registry.sentinel;
       link = link->next) {
    go_on = visit(static_cast<LiveThread*>(link), arg);
  }
  registry.mu.Unlock();
  return true;
}

// ---- stack dumps ---------------------------------------------------------------------

bool InstallStackDumpSignal() {
  // The state is built once, whether or not the handler can be installed, so the load at the end
  // always finds one.
  static absl::once_flag once;
  absl::call_once(once, [] {
    auto* state = new StackDumpSignalState();
    if (SignalHandlerInstallable("stackdump", kStackDumpSignal)) {
      struct sigaction action = {};
      action.sa_sigaction = StackDumpSignalHandler;
      // SA_RESTART lets system calls interrupted in the target thread resume rather than fail with
      // EINTR.
      action.sa_flags = SA_SIGINFO | SA_RESTART;
      if (SignalUsesAlternateStack(kStackDumpSignal)) action.sa_flags |= SA_ONSTACK;
      // All signals except those listed are blocked while the handler runs.
      sigfillset(&action.sa_mask);
      for (int s : {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGTERM, SIGPROF}) {
        sigdelset(&action.sa_mask, s);
      }
      if (sigaction(kStackDumpSignal, &action, nullptr) == 0) state->installed = true;
    }
    stack_dump_state.store(state, std::memory_order_release);
  });
  return stack_dump_state.load(std::memory_order_acquire)->installed;
}

StackDumpHook GetStackDumpHook() { return stack_dump_hook.load(); }

void SetInterpreterLockHolderHook(int64_t (*hook)()) {
  absl::MutexLock lock(&interpreter_lock_mu);
  interpreter_lock_holder_hook = hook;
}

namespace {

// failures counts the threads whose stack could not be captured.
struct DumpWalk {
  const ThreadStackDumpOptions* options;
  const void* context;
  int failures = 0;
};

// The calling thread captures its own stack directly with the given context; other threads are
// signalled. When capture fails, the callbacks receive a null stack.
bool DumpOneThread(LiveThread* thread, void* arg) {
  auto* walk = static_cast<DumpWalk*>(arg);
  const ThreadStackDumpOptions& options = *walk->options;
  if (options.filter != nullptr && !options.filter(options.filter_arg, thread)) return true;
  if (options.per_thread == nullptr && options.per_thread_info == nullptr) return true;
  auto* info = new ThreadStackInfo();
  bool captured;
  if (thread == CurrentLiveThread()) {
    CaptureStack(info, walk->context, thread);
    captured = true;
  } else {
    captured = RunCallbackInThread(thread, CaptureStack, info, options.timeout_ms,
                                   options.never_block);
  }
  const ThreadStackInfo* stack = captured ? info : nullptr;
  if (!captured) ++walk->failures;
  if (options.per_thread != nullptr) options.per_thread(options.per_thread_arg, thread, stack);
  if (options.per_thread_info != nullptr) {
    // The creator frames are wrapped in a ThreadStackInfo, so per_thread_info gets them in the
    // same form as the live stack.
    ThreadStackInfo creator;
    const int depth = thread->creator_depth();
    for (int i = 0; i < depth; ++i) creator.frames[i] = thread->creator_stack()[i];
    creator.depth = depth;
    memset(&creator.context, 0, sizeof(creator.context));
    creator.status[0] = '\0';
    ThreadDumpInfo dump_info = {thread, stack != nullptr ? stack->status : nullptr, stack,
                                depth > 0 ? &creator : nullptr};
    options.per_thread_info(options.per_thread_info_arg, &dump_info);
  }
  // The callback was withdrawn under the state's lock, so no late answer
  // can write into info any more.
  delete info;
  return true;
}

struct PrinterArgs {
  ThreadStackWriter* writer;
  bool raw;
};

void PrintThreadCallback(void* arg, LiveThread* thread, const ThreadStackInfo* stack) {
  auto* printer = static_cast<PrinterArgs*>(arg);
  PrintThreadStack(printer->writer, printer->raw, thread, stack);
}

}  // namespace

// Returns the number of threads without a captured stack, or -1 when never_block found the
// registry busy.
int DumpThreadStacks(const ThreadStackDumpOptions& options, const void* signal_context) {
  DumpWalk walk{&options, signal_context};
  if (options.never_block) {
    if (!TryForEachLiveThread(DumpOneThread, &walk)) return -1;
  } else {
    ForEachLiveThread(DumpOneThread, &walk);
  }
  return walk.failures;
}

void LogWarningThreadStackWriter::Write(const char* text, int length) {
  LOG(WARNING) << absl::string_view(text, static_cast<size_t>(length));
}

// Builds text in a 2048-byte buffer and cuts anything longer. Non-raw output writes the header,
// then the symbolised frames, then the creator addresses. Raw output appends frame addresses
// wrapped below 80 columns and writes everything at once.
void PrintThreadStack(ThreadStackWriter* writer, bool raw, LiveThread* thread,
                      const ThreadStackInfo* stack) {
  char storage[2048];
  BoundedTextBuffer buffer(storage, sizeof(storage));
  const char* status = stack != nullptr ? stack->status : "could not fetch stack trace";
  buffer.Append("--- Thread %lx (name: %s) stack: ---\n",
                static_cast<unsigned long>(thread->handle()), thread->name());
  if (status[0] != '\0') buffer.Append("status: %s\n", status);
  void* pc = (stack != nullptr && stack->has_context) ? PCFromSignalContext(&stack->context)
                                                      : nullptr;
  const int depth = stack != nullptr ? stack->depth : 0;
  if (!raw) {
    writer->Write(buffer.text(), buffer.length());
    if (depth > 0 || pc != nullptr) {
      base::logging_internal::DumpStackTraceFromPc(pc, stack->frames, depth,
                                                   WriteToThreadStackWriter, writer);
    }
    if (thread->creator_depth() >= 1) {
      buffer.Clear();
      buffer.Append("creator:");
      for (int i = 0; i < thread->creator_depth(); ++i) {
        buffer.Append(" %p", thread->creator_stack()[i]);
      }
      buffer.Append("\n");
      writer->Write(buffer.text(), buffer.length());
    }
    return;
  }
  if (depth > 0) {
    char first[50];
    if (pc != nullptr) {
      snprintf(first, sizeof(first), "  PC: %p", pc);
    } else {
      snprintf(first, sizeof(first), "     ");
    }
    std::string line = first;
    for (int i = 0; i < depth; ++i) {
      const std::string item = absl::StrFormat(" %p", stack->frames[i]);
      // A frame that would bring the line to 80 characters starts a new indented line.
      if (line.size() + item.size() >= 80) {
        buffer.Append("%s\n", line);
        line = "     ";
      }
      line += item;
    }
    buffer.Append("%s\n", line);
  }
  if (thread->creator_depth() >= 1) {
    buffer.Append("      creator:");
    for (int i = 0; i < thread->creator_depth(); ++i) {
      buffer.Append(" %p", thread->creator_stack()[i]);
    }
    buffer.Append("\n");
  }
  writer->Write(buffer.text(), buffer.length());
}

// One dump at a time: a concurrent call returns at once. It never blocks on the registry and
// allows 10 ms per thread. When the registry is busy, nothing further is written.
void DumpAllThreadStacksToLog(const void* signal_context) {
  static absl::Mutex* dump_mu = new absl::Mutex();
  if (!dump_mu->TryLock()) return;
  LogWarningThreadStackWriter writer;
  // The output is raw when stack-frame symbolisation is off.
  PrinterArgs printer = {&writer, base::logging_internal::symbolize_stack_frames == 0};
  ThreadStackDumpOptions options;
  options.per_thread = PrintThreadCallback;
  options.per_thread_arg = &printer;
  options.timeout_ms = 10;
  options.never_block = true;
  const int failures = DumpThreadStacks(options, signal_context);
  dump_mu->Unlock();
  if (failures == -1) return;
  if (failures > 0) {
    const std::string line = absl::StrFormat("---- no stack trace for %d threads ----\n", failures);
    writer.Write(line.data(), static_cast<int>(line.size()));
  }
  base::logging_internal::DumpMemoryMap(WriteToThreadStackWriter, &writer);
  WriteInterpreterLockLine(&writer);
}

// Reads pc and sp from an x86-64 ucontext. Values within 64 KiB of either end of the address space
// are returned unexamined. When the bytes at pc or at pc - 1 match kEntry, the word at sp or at sp
// + 8 is returned instead; on_pc_page keeps each comparison inside pc's page.
void* PCFromSignalContext(const void* signal_context) {
  if (signal_context == nullptr) return nullptr;
  const auto* uc = static_cast<const ucontext_t*>(signal_context);
  const uintptr_t pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  const uintptr_t sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
  if (pc < 0x10000 || pc > UINTPTR_MAX - 0x10000 || sp < 0x10000) {
    return reinterpret_cast<void*>(pc);
  }
  // Only bytes on the page of pc are compared: that page is mapped. (The
  // page size was read at load: sysconf is not async-signal-safe.)
  const uintptr_t page_mask = ~static_cast<uintptr_t>(page_size_at_load - 1);
  auto on_pc_page = [&](uintptr_t from, size_t n) {
    return (from & page_mask) == (pc & page_mask) && ((from + n - 1) & page_mask) == (pc & page_mask);
  };
  static const unsigned char kEntry[] = {0x55, 0x48, 0x89, 0xe5};  // push %rbp; mov %rsp,%rbp
  const auto* code = reinterpret_cast<const unsigned char*>(pc);
  if (on_pc_page(pc, sizeof(kEntry)) && memcmp(code, kEntry, sizeof(kEntry)) == 0) {
    return *reinterpret_cast<void* const*>(sp);
  }
  if (on_pc_page(pc - 1, sizeof(kEntry)) && memcmp(code - 1, kEntry, sizeof(kEntry)) == 0) {
    return *reinterpret_cast<void* const*>(sp + sizeof(void*));
  }
  if (*code == 0xc3) return *reinterpret_cast<void* const*>(sp);
  return reinterpret_cast<void*>(pc);
}

// Starts a detached thread with a small stack: the default guard plus 0x7000 bytes, rounded up to
// pages and at least 8192. For example, a guard of 4096 with 4096-byte pages gives 32768.
void StartHelperThread(void (*body)()) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int err = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  CHECK(err == 0) << ": pthread_attr_setdetachstate " << strerror(err);
  size_t guard = 0;
  err = pthread_attr_getguardsize(&attr, &guard);
  CHECK(err == 0) << ": pthread_attr_getguardsize " << strerror(err);
  const size_t size = std::max<size_t>(RoundUp(guard + 0x7000, PageSize()), 8192);
  err = pthread_attr_setstacksize(&attr, size);
  CHECK(err == 0) << ": pthread_attr_setstacksize " << strerror(err);
  pthread_t helper;
  err = pthread_create(&helper, &attr, HelperTrampoline, reinterpret_cast<void*>(body));
  CHECK(err == 0) << ": can't start helper thread: " << strerror(err);
  pthread_attr_destroy(&attr);
}
