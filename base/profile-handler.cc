/*
 * Routes each profiling timer signal to a linked list of registered callbacks through one lazily
 * created handler object. Adding and removing callbacks hold control_lock_, set the signal to be
 * ignored, change the list under signal_lock_, and reinstall the real handler only while callbacks
 * exist. The signal handler only tries signal_lock_, so a tick that finds the list being changed
 * is skipped and not counted. RegisterProfilingThread uses timer_sharing_ to tell whether one
 * timer serves all threads or each thread must start its own. Every signal and timer step does
 * nothing when allowed_ is false.
 */
#include "base/profile-handler.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

#include "absl/base/call_once.h"
#include "absl/base/const_init.h"
#include "base/abseil_internal.h"
#include "base/signal_policy.h"

// One registered callback; tokens form a singly linked list with the newest at the head.
struct ProfileHandlerToken {
  ProfileHandlerCallback callback;
  void* arg;
  ProfileHandlerToken* next;
};

namespace {

constexpr int kDefaultFrequency = 100;
constexpr int kMaxFrequency = 4000;
constexpr int kStackDumpSignal = 30;

// States for RegisterProfilingThread: no thread seen yet, one thread started the timer, a later
// thread found it running (one shared timer), or found it stopped (each thread starts its own).
enum TimerSharing { kUntouched = 0, kOneTimerSet = 1, kTimersShared = 2, kTimersSeparate = 3 };

class ProfileHandler {
 public:
  ProfileHandler();

  // Counts only the ticks that got signal_lock_; ReadProfileHandlerState reads it under that lock.
  int64_t interrupts_ = 0;
  int32_t frequency_;
  int32_t timer_type_;
  int32_t signal_number_;
  int32_t callback_count_ = 0;
  bool allowed_;
  int32_t timer_sharing_ = kUntouched;
  base::abseil::SpinLock control_lock_{base::abseil::kScheduleKernelOnly};
  base::abseil::SpinLock signal_lock_{base::abseil::kScheduleKernelOnly};
  ProfileHandlerToken* callbacks_ = nullptr;

  void EnableHandler();
  void DisableHandler();
  void StartTimer();
  void StopTimer();
  bool IsTimerRunning();
};

// Published atomically so the signal handler can load it without going through call_once.
std::atomic<ProfileHandler*> handler_instance{nullptr};

ProfileHandler* Instance() {
  static absl::once_flag once;
  absl::call_once(once, [] { handler_instance.store(new ProfileHandler()); });
  return handler_instance.load();
}

void SignalHandler(int signal, siginfo_t* info, void* context) {
  // errno is restored because the callbacks may change it under the interrupted code.
  const int saved_errno = errno;
  ProfileHandler* instance = handler_instance.load(std::memory_order_acquire);
  ABSL_RAW_CHECK(instance != nullptr, "ProfileHandler is not initialized");
  // TryLock rather than Lock: a signal handler must not wait, so a tick that finds the list being
  // changed is dropped.
  if (instance->signal_lock_.TryLock()) {
    ++instance->interrupts_;
    for (ProfileHandlerToken* t = instance->callbacks_; t != nullptr; t = t->next) {
      t->callback(signal, info, context, t->arg);
    }
    instance->signal_lock_.Unlock();
  }
  errno = saved_errno;
}

ProfileHandler::ProfileHandler() {
  if (getenv("CPUPROFILE_REALTIME") != nullptr) {
    timer_type_ = ITIMER_REAL;
    signal_number_ = SIGALRM;
  } else {
    timer_type_ = ITIMER_PROF;
    signal_number_ = SIGPROF;
  }
  // When the policy refuses this signal, allowed_ stays false and no later step touches signals or
  // timers.
  allowed_ = SignalHandlerInstallable("profiling", signal_number_);
  const char* value = getenv("CPUPROFILE_FREQUENCY");
  if (value == nullptr) value = getenv("FREQUENCY");
  frequency_ = ProfilingFrequencyFromValue(value);
  // Installs SIG_IGN at once, so a tick arriving before any callback exists does not take the
  // signal's default action.
  if (allowed_) DisableHandler();
}

void ProfileHandler::EnableHandler() {
  if (!allowed_) return;
  struct sigaction sa = {};
  sa.sa_sigaction = SignalHandler;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  if (SignalUsesAlternateStack(signal_number_)) sa.sa_flags |= SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  // The stack-dump signal is blocked while this handler runs.
  sigaddset(&sa.sa_mask, kStackDumpSignal);
  if (sigaction(signal_number_, &sa, nullptr) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "sigaction(signal_number_, &sa, nullptr) == 0",
                 strerror(errno));
  }
}

void ProfileHandler::DisableHandler() {
  if (!allowed_) return;
  struct sigaction sa = {};
  sa.sa_handler = SIG_IGN;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  if (sigaction(signal_number_, &sa, nullptr) != 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "sigaction(signal_number_, &sa, nullptr) == 0",
                 strerror(errno));
  }
}

void ProfileHandler::StartTimer() {
  if (!allowed_) return;
  struct itimerval timer;
  // Example: frequency 100 gives 10000 us, so tv_sec 0 and tv_usec 10000; the 4000 cap gives 250
  // us. The first expiry equals the interval.
  const int period_usec = 1000000 / frequency_;
  timer.it_interval.tv_sec = period_usec / 1000000;
  timer.it_interval.tv_usec = period_usec % 1000000;
  timer.it_value = timer.it_interval;
  setitimer(timer_type_, &timer, nullptr);
}

void ProfileHandler::StopTimer() {
  if (!allowed_) return;
  struct itimerval timer = {};
  setitimer(timer_type_, &timer, nullptr);
}

bool ProfileHandler::IsTimerRunning() {
  if (!allowed_) return false;
  struct itimerval current_timer;
  ABSL_RAW_CHECK(0 == getitimer(timer_type_, &current_timer), "getitimer failed");
  // A nonzero remaining time means the timer is armed, as seen from the calling thread.
  return current_timer.it_value.tv_sec != 0 || current_timer.it_value.tv_usec != 0;
}

}  // namespace

int32_t ProfilingFrequencyFromValue(const char* value) {
  if (value == nullptr) return kDefaultFrequency;
  unsigned int frequency = 0;
  char junk;
  // sscanf returns 1 only when nothing follows the number: "250" gives 250, "250x" or "0" give
  // 100, and "9000" is capped at 4000.
  if (sscanf(value, "%u%c", &frequency, &junk) != 1 || frequency == 0) return kDefaultFrequency;
  return frequency > kMaxFrequency ? kMaxFrequency : static_cast<int32_t>(frequency);
}

void RegisterProfilingThread() {
  ProfileHandler* h = Instance();
  if (!h->allowed_) return;
  base::abseil::SpinLockHolder control(&h->control_lock_);
  switch (h->timer_sharing_) {
    case kUntouched:
      h->StartTimer();
      h->timer_sharing_ = kOneTimerSet;
      break;
    case kOneTimerSet:
      // The second registration decides the mode. If the first thread's timer is visible here, the
      // timer is shared and is stopped until a callback exists; otherwise this and every later
      // thread start their own.
      if (h->IsTimerRunning()) {
        h->timer_sharing_ = kTimersShared;
        if (h->callback_count_ == 0) h->StopTimer();
      } else {
        h->timer_sharing_ = kTimersSeparate;
        h->StartTimer();
      }
      break;
    case kTimersSeparate:
      h->StartTimer();
      break;
    case kTimersShared:
      break;
  }
}

ProfileHandlerToken* AddProfilingCallback(ProfileHandlerCallback callback, void* arg) {
  ProfileHandler* h = Instance();
  auto* token = new ProfileHandlerToken{callback, arg, nullptr};
  base::abseil::SpinLockHolder control(&h->control_lock_);
  // The signal is ignored while the list changes; inserting at the head makes callbacks run newest
  // first.
  h->DisableHandler();
  {
    base::abseil::SpinLockHolder sl(&h->signal_lock_);
    token->next = h->callbacks_;
    h->callbacks_ = token;
  }
  // A shared timer runs only while callbacks exist, so the first callback starts it.
  if (h->callback_count_ == 0 && h->timer_sharing_ == kTimersShared) h->StartTimer();
  ++h->callback_count_;
  h->EnableHandler();
  return token;
}

void RemoveProfilingCallback(ProfileHandlerToken* token) {
  ProfileHandler* h = Instance();
  base::abseil::SpinLockHolder control(&h->control_lock_);
  // link points at the pointer that holds token, so unlinking works the same for the head and for
  // inner tokens.
  ProfileHandlerToken** link = &h->callbacks_;
  while (*link != nullptr && *link != token) link = &(*link)->next;
  if (*link == nullptr) ABSL_RAW_LOG(FATAL, "Invalid token");
  if (h->callback_count_ <= 0) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "callback_count_ > 0", "Invalid callback count");
  }
  h->DisableHandler();
  {
    base::abseil::SpinLockHolder sl(&h->signal_lock_);
    *link = token->next;
  }
  delete token;
  --h->callback_count_;
  // With no callbacks left the signal stays ignored, and a shared timer is stopped.
  if (h->callback_count_ > 0) {
    h->EnableHandler();
  } else if (h->timer_sharing_ == kTimersShared) {
    h->StopTimer();
  }
}

void ReadProfileHandlerState(ProfileHandlerState* state) {
  ProfileHandler* h = Instance();
  base::abseil::SpinLockHolder control(&h->control_lock_);
  h->DisableHandler();
  int64_t interrupts;
  {
    base::abseil::SpinLockHolder sl(&h->signal_lock_);
    interrupts = h->interrupts_;
  }
  // The handler is reinstalled only when callbacks exist, restoring the state from before the
  // read.
  if (h->callback_count_ > 0) h->EnableHandler();
  state->frequency = h->frequency_;
  state->callback_count = h->callback_count_;
  state->interrupts = interrupts;
  state->allowed = h->allowed_;
}
