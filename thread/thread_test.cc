/*
 * Tests the thread runtime: name-prefix checks and stack-size arithmetic, registration of the
 * loading thread and of started threads, registry walks, raw stack printing, the policy gate on
 * the stack-dump signal, stack capture, PC correction from a signal context and the semaphore
 * wrappers. Tests that start OS threads run inside EXPECT_EXIT or EXPECT_DEATH child processes, so
 * the threads and registry records they add stay out of the parent. The macro exits with code 1
 * when any expectation failed in the child, which makes the parent's ExitedWithCode(0) check fail.
 * LiveThreadNames and Contains take and search a snapshot of the registry for several tests.
 */
#include "thread/thread.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_format.h"
#include "absl/synchronization/notification.h"
#include "base/harbecinit.h"
#include "base/signal_policy.h"
#include "gtest/gtest.h"

namespace {

// Tests that start threads run in a child process.
#define EXPECT_IN_SUBPROCESS(body) \
  EXPECT_EXIT({ body; std::exit(::testing::Test::HasFailure() ? 1 : 0); }, \
              ::testing::ExitedWithCode(0), "")

// The visitor always returns true, so the walk covers every thread that was registered when it
// began.
std::vector<std::string> LiveThreadNames() {
  std::vector<std::string> names;
  ForEachLiveThread(
      [](LiveThread* t, void* arg) {
        static_cast<std::vector<std::string>*>(arg)->push_back(t->name());
        return true;
      },
      &names);
  return names;
}

// Linear search; an empty list gives false.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

// Global counter that only CountCall bumps; the permanent-closure test expects exactly 2, so
// nothing else may call CountCall first.
int calls = 0;
void CountCall() { ++calls; }

// A permanent closure can be run repeatedly and is still alive after Run, so the test deletes it
// itself; its context carries no deadline (INT64_MAX).
TEST(CallbackTest, PermanentClosureRunsRepeatedly) {
  Closure* closure = MakePermanentFunctionCallback(CountCall);
  EXPECT_TRUE(closure->IsRepeatable());
  closure->Run();
  closure->Run();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(closure->context().deadline(), INT64_MAX);
  delete closure;
}

TEST(ThreadTest, LoadingThreadIsRegisteredAsMain) {
  // The loading thread is named "main/" plus the pid, e.g. "main/4321" for pid 4321, while its
  // prefix stays "main".
  const std::string main_name = "main/" + std::to_string(getpid());
  EXPECT_TRUE(Contains(LiveThreadNames(), main_name));
  ASSERT_NE(CurrentLiveThread(), nullptr);
  EXPECT_STREQ(CurrentLiveThread()->name_prefix(), "main");
  EXPECT_NE(base::FindModuleInitializer("module", "malloc_memory_release_thread"), nullptr);
}

TEST(ThreadTest, NamePrefixesAndStackSizes) {
  // The empty prefix is valid; a leading digit, a space or a slash makes a prefix invalid.
  EXPECT_TRUE(Thread::IsValidNamePrefix(""));
  EXPECT_TRUE(Thread::IsValidNamePrefix("Worker-2_b"));
  EXPECT_FALSE(Thread::IsValidNamePrefix("2Worker"));
  EXPECT_FALSE(Thread::IsValidNamePrefix("a b"));
  EXPECT_FALSE(Thread::IsValidNamePrefix("a/b"));
  Thread::Settings settings;
  EXPECT_EQ(settings.stack_size, 0);
  EXPECT_EQ(settings.priority, 1);
  EXPECT_FALSE(settings.joinable);
  size_t guard = 0;
  // Zero stack and guard sizes fall back to the defaults: 16384 + 1998848 * 1 = 2015232, with the
  // guard reported as 16384.
  EXPECT_EQ(Thread::RequiredStackSize(settings, 4096, 1, &guard), 16384u + 1998848u);
  EXPECT_EQ(guard, 16384u);
  settings.guard_size = 5000;
  settings.stack_size = 100000;
  // A guard of 5000 is rounded up to two 4096-byte pages (8192), and the stack is multiplied:
  // 100000 * 2 = 200000, for 208192 in all.
  EXPECT_EQ(Thread::RequiredStackSize(settings, 4096, 2, &guard), 8192u + 200000u);
}

// Run records the name it sees in its own registry record; ran is atomic because the new thread
// writes it and the test reads it after Join.
class FlagThread : public Thread {
 public:
  explicit FlagThread(const Settings& settings, const char* prefix) : Thread(settings, prefix) {}
  std::atomic<bool> ran{false};
  std::string name_seen;

 protected:
  void Run() override {
    name_seen = CurrentLiveThread()->name();
    ran = true;
  }
};

// The joinable thread's name starts with "Worker/", its record is gone after Join, and an empty
// prefix falls back to "unnamed/".
TEST(ThreadTest, StartedThreadIsLiveWhileItRunsAndStartsOnce) {
  EXPECT_IN_SUBPROCESS({
    Thread::Settings settings;
    settings.joinable = true;
    FlagThread thread(settings, "Worker");
    thread.Start();
    thread.Join();
    EXPECT_TRUE(thread.ran);
    EXPECT_EQ(thread.name_seen.rfind("Worker/", 0), 0u) << thread.name_seen;
    // After the thread ended its record is gone.
    EXPECT_FALSE(Contains(LiveThreadNames(), thread.name_seen));
    FlagThread unnamed(settings, "");
    unnamed.Start();
    unnamed.Join();
    EXPECT_EQ(unnamed.name_seen.rfind("unnamed/", 0), 0u) << unnamed.name_seen;
  });
  // A second Start on the same object is fatal with this message.
  EXPECT_DEATH(
      {
        FlagThread thread(Thread::Settings(), "Twice");
        thread.Start();
        thread.Start();
      },
      "Thread is not restartable! Do not call Start\\(\\) more than once.");
}

// An invalid prefix is only logged; the exit code shows that the thread still ran.
TEST(ThreadTest, BadPrefixIsLoggedAndTheThreadStillRuns) {
  EXPECT_EXIT(
      {
        Thread::Settings settings;
        settings.joinable = true;
        FlagThread thread(settings, "9 lives");
        thread.Start();
        thread.Join();
        std::exit(thread.ran ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "Thread name prefix \"9 lives\" contains a disallowed character");
}

// While the visitor runs, it starts a thread that registers itself; the walk still visits only
// "main", and the next walk sees two threads.
TEST(ThreadTest, WalkSkipsThreadsRegisteredDuringIt) {
  EXPECT_IN_SUBPROCESS({
    struct Walk {
      int visited = 0;
      std::thread late;
      absl::Notification registered;  // the late thread is in the registry
      absl::Notification done;        // the walks below ran
    } walk;
    ForEachLiveThread(
        [](LiveThread* t, void* arg) {
          auto* w = static_cast<Walk*>(arg);
          ++w->visited;
          if (!w->late.joinable()) {
            // Registering can finish here only because the registry lock is dropped around each
            // visit; with the lock held, the visitor's wait below would never end.
            w->late = std::thread([w] {
              RegisterCurrentThread("Late");
              // The second call is ignored because the thread already has a LiveThread, so the
              // name keeps the "Late/" prefix.
              RegisterCurrentThread("Ignored");  // registered once only
              const std::string name = CurrentLiveThread()->name();
              // Aborting makes the child exit abnormally, which fails the parent's check.
              if (name.rfind("Late/", 0) != 0) std::abort();
              w->registered.Notify();
              // Keeps the late thread registered until the second walk has counted it.
              w->done.WaitForNotification();
            });
            w->registered.WaitForNotification();
          }
          return true;
        },
        &walk);
    EXPECT_EQ(walk.visited, 1);  // only "main"
    const std::vector<std::string> names = LiveThreadNames();
    EXPECT_EQ(names.size(), 2u);
    walk.done.Notify();
    walk.late.join();
  });
}

// Appends every block written, so the whole printed dump can be compared.
struct CollectingWriter : ThreadStackWriter {
  std::string text;
  void Write(const char* t, int n) override { text.append(t, n); }
};

// With zero frames the raw printer writes only the header (pthread id in hex and the name) and the
// status line.
TEST(ThreadTest, RawPrinterWithoutFramesPrintsHeaderAndStatusOnly) {
  ThreadStackInfo stack;
  stack.depth = 0;
  strcpy(stack.status, "busy");
  CollectingWriter writer;
  PrintThreadStack(&writer, /*raw=*/true, CurrentLiveThread(), &stack);
  const std::string header = "--- Thread " +
                             absl::StrFormat("%lx", static_cast<unsigned long>(pthread_self())) +
                             " (name: main/" + std::to_string(getpid()) + ") stack: ---\n";
  EXPECT_EQ(writer.text, header + "status: busy\n");
  CollectingWriter missing;
  // A null stack prints a fixed status in place of the stack's own text.
  PrintThreadStack(&missing, true, CurrentLiveThread(), nullptr);
  EXPECT_EQ(missing.text, header + "status: could not fetch stack trace\n");
}

// With the default signal policy the stack-dump signal is refused, so the other registered thread
// cannot be captured and the dump reports one missing thread.
TEST(ThreadTest, StackDumpSignalIsRefusedByDefault) {
  EXPECT_IN_SUBPROCESS({
    EXPECT_FALSE(InstallStackDumpSignal());
    absl::Notification registered;
    absl::Notification stop;
    std::thread other([&] {
      RegisterCurrentThread("Other");
      registered.Notify();
      stop.WaitForNotification();
    });
    registered.WaitForNotification();
    ThreadStackDumpOptions options;
    options.per_thread = [](void*, LiveThread*, const ThreadStackInfo*) {};
    EXPECT_EQ(DumpThreadStacks(options, nullptr), 1);  // only the caller is captured
    stop.Notify();
    other.join();
  });
}

// Allows the "stackdump" use, then registers one thread that answers the signal and one that
// blocks signal 30 and so never answers.
TEST(ThreadTest, DumpCapturesOtherThreadsAndCountsSilentOnes) {
  EXPECT_EXIT(
      {
        SetSignalFeaturesForTesting(true, "stackdump");
        if (!InstallStackDumpSignal()) std::exit(3);
        absl::Notification answering_registered;
        absl::Notification silent_registered;
        absl::Notification stop;
        std::thread answering([&] {
          RegisterCurrentThread("Answering");
          answering_registered.Notify();
          stop.WaitForNotification();
        });
        std::thread silent([&] {
          sigset_t set;
          sigemptyset(&set);
          sigaddset(&set, 30);
          // Blocking signal 30 before registering keeps this thread from ever answering a dump
          // request.
          pthread_sigmask(SIG_BLOCK, &set, nullptr);
          RegisterCurrentThread("Silent");
          silent_registered.Notify();
          stop.WaitForNotification();
        });
        answering_registered.WaitForNotification();
        silent_registered.WaitForNotification();
        struct Seen {
          int captured = 0;
        } seen;
        ThreadStackDumpOptions options;
        options.per_thread = [](void* arg, LiveThread*, const ThreadStackInfo* stack) {
          // (Frames need frame pointers; optimised builds may capture none.)
          if (stack != nullptr) ++static_cast<Seen*>(arg)->captured;
        };
        options.per_thread_arg = &seen;
        options.timeout_ms = 50;
        if (DumpThreadStacks(options, nullptr) != 1 || seen.captured != 2) std::exit(4);
        DumpAllThreadStacksToLog(nullptr);
        stop.Notify();
        answering.join();
        silent.join();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "---- no stack trace for 1 threads ----");
}

// Writes known bytes into a page and sets the stack pointer to a two-slot array; at offset 100 the
// PC is taken from the top slot, one byte later from the next slot, at offset 200 from the top
// slot again, and elsewhere it is returned unchanged.
TEST(ThreadTest, PCFromSignalContextCorrectsEntryAndReturn) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  unsigned char* code = static_cast<unsigned char*>(aligned_alloc(page, page));
  memset(code, 0x90, page);
  unsigned char* entry = code + 100;
  memcpy(entry, "\x55\x48\x89\xe5", 4);
  unsigned char* ret = code + 200;
  *ret = 0xc3;
  void* stack[2] = {reinterpret_cast<void*>(0x1111), reinterpret_cast<void*>(0x2222)};
  ucontext_t uc;
  memset(&uc, 0, sizeof(uc));
  uc.uc_mcontext.gregs[REG_RSP] = reinterpret_cast<greg_t>(stack);
  struct Case {
    unsigned char* pc;
    void* expected;
  };
  const std::vector<Case> cases = {{entry, stack[0]},
                                   {entry + 1, stack[1]},
                                   {ret, stack[0]},
                                   {code + 300, code + 300}};
  for (const Case& c : cases) {
    uc.uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(c.pc);
    EXPECT_EQ(PCFromSignalContext(&uc), c.expected) << c.pc - code;
  }
  // An address this low is returned as is, and a null context gives null.
  uc.uc_mcontext.gregs[REG_RIP] = 0x100;  // too low to inspect
  EXPECT_EQ(PCFromSignalContext(&uc), reinterpret_cast<void*>(0x100));
  EXPECT_EQ(PCFromSignalContext(nullptr), nullptr);
  free(code);
}

// A new semaphore has count 0, so a 1 ms wait times out with ETIMEDOUT; after one post the wait
// succeeds, and destroying the idle semaphore returns 0.
TEST(ThreadTest, SemaphoreTimedWaitTimesOut) {
  sem_t sem;
  ASSERT_EQ(thread::internal::OsSemaphoreInit(&sem), 0);
  EXPECT_EQ(thread::internal::OsSemaphoreTimedWait(&sem, 1), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  sem_post(&sem);
  EXPECT_EQ(thread::internal::OsSemaphoreTimedWait(&sem, 1), 0);
  EXPECT_EQ(thread::internal::OsSemaphoreDestroy(&sem), 0);
}

}  // namespace
