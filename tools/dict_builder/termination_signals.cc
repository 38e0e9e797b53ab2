#include "tools/dict_builder/termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace translating::dict_builder {
namespace {

// Never destroyed: the signal thread may still use them while the process
// exits.
std::atomic<int>& Pending() {
  static auto* pending = new std::atomic<int>(0);
  return *pending;
}

std::function<bool()>& Cleanup() {
  static auto* cleanup = new std::function<bool()>();
  return *cleanup;
}

// A signal the process was started with ignored (nohup, a background job
// of a shell) stays ignored: a blocked signal would be queued for sigwait.
sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action;
    if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      sigaddset(&set, signal_number);
    }
  }
  return set;
}

[[noreturn]] void EndBySignal(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  // The signal is blocked in every other thread, so raising it in this one
  // delivers it here.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void WaitForSignals(sigset_t set) {
  for (;;) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) continue;
    Pending().store(signal_number);
    std::lock_guard<std::mutex> lock(TerminationMutex());
    if (!Cleanup() || Cleanup()()) EndBySignal(signal_number);
  }
}

}  // namespace

void StartTerminationThread() {
  const sigset_t set = TerminationSet();
  if (sigisemptyset(&set)) return;
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    std::thread(WaitForSignals, set).detach();
  } catch (const std::system_error&) {
    // Without the thread the signals end the process as they would anyway.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

int PendingTerminationSignal() { return Pending().load(); }

std::mutex& TerminationMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

void SetTerminationCleanup(std::function<bool()> cleanup) { Cleanup() = std::move(cleanup); }

}  // namespace translating::dict_builder
