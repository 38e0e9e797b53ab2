/*
 * Drives one process-wide CPU profiler: a ProcessCpuProfiler pairs a ProfileData collector with a
 * profiling callback, is created on the first start and is stopped again by an atexit hook. Start
 * takes the frequency from the profile handler, starts the collector and then registers the
 * callback. Stop removes the callback before the collector writes its file, so no sample reaches a
 * stopped collector. The module initializers make the calling thread's timer run and, when the
 * setting or CPUPROFILE names a file, start profiling.
 */
#include "base/profiler.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "absl/base/const_init.h"
#include "base/abseil_internal.h"
#include "absl/debugging/stacktrace.h"
#include "absl/synchronization/mutex.h"
#include "base/harbecinit.h"
#include "base/profile-handler.h"
#include "base/profiledata.h"
#include "thread/thread.h"

namespace {

// The cpu_profile setting (empty: use the environment).
std::string& CpuProfileSetting() {
  static auto* setting = new std::string();
  return *setting;
}

void ProfilerSignalCallback(int signal, siginfo_t* info, void* context, void* arg);

class ProcessCpuProfiler {
 public:
  bool Start(const char* fname, const ProfilerOptions* options) {
    base::abseil::SpinLockHolder l(&lock_);
    if (collector_.enabled()) return false;
    ProfileHandlerState state;
    ReadProfileHandlerState(&state);
    // The handler's frequency is always between 1 and 4000, so the collector never gets 0.
    if (!collector_.Start(fname, state.frequency)) return false;
    filter_ = nullptr;
    filter_arg_ = nullptr;
    if (options != nullptr && options->filter_in_thread != nullptr) {
      filter_ = options->filter_in_thread;
      filter_arg_ = options->filter_in_thread_arg;
    }
    if (prof_handler_token_ != nullptr) {
      ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "prof_handler_token_ == nullptr",
                   "SIGPROF handler already registered");
    }
    prof_handler_token_ = AddProfilingCallback(ProfilerSignalCallback, this);
    if (prof_handler_token_ == nullptr) {
      ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "prof_handler_token_ != nullptr",
                   "Failed to set up SIGPROF handler");
    }
    return true;
  }

  void Stop() {
    base::abseil::SpinLockHolder l(&lock_);
    if (!collector_.enabled()) return;
    if (prof_handler_token_ == nullptr) {
      ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "prof_handler_token_ != nullptr",
                   "SIGPROF handler is not registered");
    }
    RemoveProfilingCallback(prof_handler_token_);
    prof_handler_token_ = nullptr;
    collector_.Stop();
  }

  void Sample(void* context) {
    // Runs inside the signal handler on the interrupted thread; the filter can drop samples per
    // thread.
    if (filter_ != nullptr && !filter_(filter_arg_)) return;
    uintptr_t pcs[ProfileData::kMaxStackDepth];
    // Slot 0 holds the interrupted pc from the signal context and the walker fills the rest,
    // skipping two frames, so depth is at most 64 and at least 1 even when the walk finds nothing.
    pcs[0] = reinterpret_cast<uintptr_t>(PCFromSignalContext(context));
    const int depth = absl::GetStackTraceWithContext(
        reinterpret_cast<void**>(pcs + 1), ProfileData::kMaxStackDepth - 1, 2, context, nullptr);
    collector_.Add(depth + 1, pcs);
  }

 private:
  base::abseil::SpinLock lock_{base::abseil::kScheduleKernelOnly};
  ProfileData collector_;
  bool (*filter_)(void*) = nullptr;
  void* filter_arg_ = nullptr;
  ProfileHandlerToken* prof_handler_token_ = nullptr;
};

void ProfilerSignalCallback(int, siginfo_t*, void* context, void* arg) {
  static_cast<ProcessCpuProfiler*>(arg)->Sample(context);
}

ABSL_CONST_INIT absl::Mutex instance_mutex(absl::kConstInit);
ProcessCpuProfiler* instance_ = nullptr;

void StopProfilerInstance() {
  absl::MutexLock lock(&instance_mutex);
  if (instance_ == nullptr) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "instance_ != nullptr",
                 "StopProfilerInstance called without InitInstance");
  }
  instance_->Stop();
}

ProcessCpuProfiler* InitInstance() {
  absl::MutexLock lock(&instance_mutex);
  if (instance_ == nullptr) {
    instance_ = new ProcessCpuProfiler();
    // Registered only with the first instance; at normal exit it writes a running profile and does
    // nothing for a stopped one.
    atexit(StopProfilerInstance);
  }
  return instance_;
}

void ProfileMainInit() { RegisterProfilingThread(); }

void ProfilerInit() {
  std::string name;
  // Does nothing when no file name is configured; failing to start is fatal.
  if (!ProfileFileNameFromEnvironment(&name)) return;
  if (!ProfilerStartWithOptions(name.c_str(), nullptr)) {
    ABSL_RAW_LOG(FATAL, "Can't turn on cpu profiling for '%s': %s\n", name.c_str(),
                 strerror(errno));
  }
}

base::ModuleInitializer profile_main_initializer("module", "profile_main", ProfileMainInit);
base::ModuleInitializer profiler_initializer("module", "profiler", ProfilerInit);

}  // namespace

bool ProfilerStartWithOptions(const char* fname, const ProfilerOptions* options) {
  return InitInstance()->Start(fname, options);
}

void ProfilerStop() {
  ProcessCpuProfiler* profiler;
  {
    absl::MutexLock lock(&instance_mutex);
    // Only the pointer is read under instance_mutex; Stop takes the profiler's own lock.
    profiler = instance_;
  }
  if (profiler != nullptr) profiler->Stop();
}

bool ProfileFileNameFromEnvironment(std::string* name) {
  *name = CpuProfileSetting();
  if (!name->empty()) return true;
  char* value = getenv("CPUPROFILE");
  if (value == nullptr || value[0] == '\0') return false;
  // A first byte with the high bit set means the name was read before: the bit is cleared and
  // "_<pid>" appended, e.g. "/tmp/p" becomes "/tmp/p_1234" for pid 1234.
  if (static_cast<unsigned char>(value[0]) & 0x80) {
    *name = value;
    (*name)[0] = static_cast<char>(static_cast<unsigned char>(value[0]) & 0x7f);
    *name += "_" + std::to_string(getpid());
  } else {
    *name = value;
    // Marks the environment string itself, so any later read, here or in a child that inherits the
    // environment, gets a pid-suffixed name.
    value[0] = static_cast<char>(static_cast<unsigned char>(value[0]) | 0x80);
  }
  // Set-uid or set-gid processes get false and a warning, even after the name was derived.
  if (getuid() != geteuid() || getgid() != getegid()) {
    ABSL_RAW_LOG(WARNING,
                 "Refusing to honor CPUPROFILE environment for set{u,g}id binary. Please use "
                 "explicit --cpu_profile flag instead.");
    return false;
  }
  return true;
}
