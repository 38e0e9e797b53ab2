// Threads of the base runtime.
//
// Thread: a thread object started once (Start) that calls Run on a new OS
// thread with its settings (stack and guard size, priority, nice increment,
// joinable). ClosureThread runs an owned Closure. Every started thread, and
// every thread that calls RegisterCurrentThread, is a LiveThread in the
// process-wide registry ("main" is registered at load), whose stacks can be
// captured by signalling each thread (signal 30, only when the signal policy
// allows the "stackdump" use) and printed. Three helper threads exist
// (ExitTimeoutWatcher, ThreadLivenessWatcher, MemoryReleaser); nothing in
// this library starts a Thread, so none of them runs unless a caller does.
#ifndef THREAD_THREAD_H_
#define THREAD_THREAD_H_

#include <pthread.h>
#include <semaphore.h>
#include <ucontext.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "base/abseil_internal.h"
#include "base/callback.h"

namespace thread {
namespace internal {

// Unnamed process-private semaphore with count 0; 0 or -1.
int OsSemaphoreInit(sem_t* sem);
// 0 also when the semaphore is still busy (errno restored).
int OsSemaphoreDestroy(sem_t* sem);
// sem_timedwait until now + timeout_ms (real-time clock).
int OsSemaphoreTimedWait(sem_t* sem, int64_t timeout_ms);

}  // namespace internal
}  // namespace thread

class Thread {
 public:
  struct Settings {
    Settings();
    int32_t stack_size;     // bytes; 0: 1,998,848
    int32_t guard_size;     // bytes; 0: 16,384
    int32_t priority = 1;   // 3: real-time FIFO
    int32_t nice_increment = 0;
    int32_t unused1 = -1;  // kept so the settings keep their layout; not read
    int32_t unused2 = -1;
    bool joinable = false;
  };

  static constexpr int kMaxCreatorDepth = 32;
  static constexpr int32_t kDefaultStackSize = 0x1e8000;
  static constexpr int32_t kDefaultGuardSize = 0x4000;

  Thread(const Settings& settings, absl::string_view name_prefix);
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread (once; a second call is fatal).
  void Start();
  // Waits for a joinable thread to end.
  void Join();

  const std::string& name_prefix() const { return name_prefix_; }
  const Settings& settings() const { return settings_; }

  // Whether a name prefix holds only A-Z, a-z, 0-9, '-' and '_' and does
  // not start with a digit.
  static bool IsValidNamePrefix(absl::string_view prefix);

  // Stack size Start asks for: guard (rounded to pages) + stack * multiplier.
  static size_t RequiredStackSize(const Settings& settings, size_t page_size,
                                  size_t multiplier, size_t* guard);

 protected:
  virtual void Run() = 0;

 private:
  static void* ThreadBody(void* arg);

  pthread_t handle_{};
  sem_t tid_set_sem_;
  bool created_ = false;
  bool must_be_joined_ = false;
  int32_t creator_depth_ = 0;
  std::string name_prefix_;
  Settings settings_;
  void* subcontainer_ = nullptr;
  void* creator_stack_[kMaxCreatorDepth];
};

class ClosureThread : public Thread {
 public:
  ClosureThread(const Settings& settings, absl::string_view name_prefix, Closure* closure)
      : Thread(settings, name_prefix), closure_(closure) {}
  ~ClosureThread() override { delete closure_; }

 protected:
  void Run() override { closure_->Run(); }

 private:
  Closure* closure_;
};

struct LiveThreadLinks {
  LiveThreadLinks* next = nullptr;
  LiveThreadLinks* prev = nullptr;
};

// One registered OS thread.
class LiveThread : public LiveThreadLinks {
 public:
  LiveThread(absl::string_view prefix, void* const* creator_stack, int creator_depth);
  ~LiveThread();
  LiveThread(const LiveThread&) = delete;
  LiveThread& operator=(const LiveThread&) = delete;

  pthread_t handle() const { return handle_; }
  int32_t thread_id() const { return thread_id_; }
  const char* name_prefix() const { return name_prefix_; }
  const char* name() const { return name_; }
  int creator_depth() const { return creator_depth_; }
  void* const* creator_stack() const { return creator_stack_; }
  base::abseil::ThreadIdentity* identity() const { return identity_; }

 private:
  friend class LiveThreadRegistry;
  friend struct LiveThreadAccess;

  pthread_t handle_;
  base::abseil::ThreadIdentity* identity_;
  int32_t thread_id_;
  int32_t creator_depth_;
  char* name_prefix_ = nullptr;
  char* name_ = nullptr;
  void* alt_signal_stack_addr_ = nullptr;
  size_t alt_signal_stack_size_ = 0;
  LiveThread* pending_next_ = nullptr;
  int64_t sequence_ = 0;
  int64_t in_use_ = 0;
  void* creator_stack_[Thread::kMaxCreatorDepth];
};

// Registers the calling thread under name when it has no LiveThread yet.
void RegisterCurrentThread(absl::string_view name);

// The calling thread's LiveThread, or null.
LiveThread* CurrentLiveThread();

// Calls visit(thread, arg) for every thread registered when the walk began
// (the registry lock is dropped around each call) until a visit returns
// false; returns false when a visit stopped the walk. The try-lock form
// fails at once (false) when the registry is busy and keeps the lock while
// it visits.
using LiveThreadVisitor = bool (*)(LiveThread* thread, void* arg);
bool ForEachLiveThread(LiveThreadVisitor visit, void* arg);
bool TryForEachLiveThread(LiveThreadVisitor visit, void* arg);

// A captured stack.
struct ThreadStackInfo {
  void* frames[32];
  int32_t depth = 0;
  ucontext_t context;  // zero when there was none
  bool has_context = false;
  char status[1000];
};

struct ThreadDumpInfo {
  LiveThread* thread;
  const char* status;  // or null
  const ThreadStackInfo* stack;  // or null
  const ThreadStackInfo* creator_stack;  // or null when the creator depth is 0
};

struct ThreadStackDumpOptions {
  void (*per_thread)(void* arg, LiveThread* thread, const ThreadStackInfo* stack) = nullptr;
  void* per_thread_arg = nullptr;
  void (*per_thread_info)(void* arg, const ThreadDumpInfo* info) = nullptr;
  void* per_thread_info_arg = nullptr;
  bool (*filter)(void* arg, LiveThread* thread) = nullptr;
  void* filter_arg = nullptr;
  int32_t timeout_ms = 10;
  bool never_block = false;
};

// Captures and reports the stack of every registered thread; returns how
// many could not be captured, or -1 when (never_block) the registry was busy.
int DumpThreadStacks(const ThreadStackDumpOptions& options, const void* signal_context);

// Writes every thread's stack, the memory map and the interpreter-lock line
// to the log as WARNING blocks.
void DumpAllThreadStacksToLog(const void* signal_context);

// Receives blocks of stack-dump text.
class ThreadStackWriter {
 public:
  virtual ~ThreadStackWriter() = default;
  virtual void Write(const char* text, int length) = 0;
};

class LogWarningThreadStackWriter : public ThreadStackWriter {
 public:
  void Write(const char* text, int length) override;
};

// Prints one thread's dump (header, status, PC and frames, creator) into
// writer, symbolized or raw. Used by DumpAllThreadStacksToLog.
void PrintThreadStack(ThreadStackWriter* writer, bool raw, LiveThread* thread,
                      const ThreadStackInfo* stack);

// The interrupted program counter of a saved signal context, corrected when
// the thread was stopped at a function's entry or return.
void* PCFromSignalContext(const void* signal_context);

// Starts body on a detached helper thread with a small stack.
void StartHelperThread(void (*body)());

// Installs the stack-dump signal once (when the policy allows it); whether
// it is installed.
bool InstallStackDumpSignal();

// The process-wide hook that dumps every thread's stack (initially empty).
using StackDumpHook = void (*)(const void* signal_context);
StackDumpHook GetStackDumpHook();

// Sets the hook asked for the id of the thread holding an embedding
// interpreter's lock (-1: none).
void SetInterpreterLockHolderHook(int64_t (*hook)());

#endif  // THREAD_THREAD_H_
