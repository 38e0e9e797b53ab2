/*
 * Decides which signal uses the runtime may take over, from a process-wide switch and the
 * signal_features flag, and how large alternate signal stacks are. SignalUseAllowed starts from a
 * default that is true only for "hup" and "pipe". Each matching item of the comma list then
 * overrides that result in order. Any other use is refused outright while the switch is off. The
 * stack size combines the page size with a multiplier fetched from the allocator once per process.
 */
#include "base/signal_policy.h"

#include <signal.h>
#include <unistd.h>

#include "absl/base/call_once.h"
#include "absl/flags/flag.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "base/base_flags.h"
#include "base/malloc_extension.h"

namespace {

// Changed only by the test hook. It gates every use other than "hup" and "pipe".
bool signal_features_enabled = false;
bool failure_signal_handling = true;

std::string SignalFeatures() { return absl::GetFlag(FLAGS_signal_features); }

}  // namespace

void SetSignalFeaturesForTesting(bool enabled, const std::string& features) {
  signal_features_enabled = enabled;
  absl::SetFlag(&FLAGS_signal_features, features);
}

bool SignalUseAllowed(const std::string& use, int signal) {
  // For "hup" and "pipe" the list is read even when the switch is off, so an item such as "-hup"
  // would refuse them.
  const bool default_use = use == "hup" || use == "pipe";
  if (!default_use && !signal_features_enabled) return false;
  bool result = default_use;
  const std::string number = std::to_string(signal);
  // With "failure,-11,11", use "x" and signal 11: "-11" sets false, then "11" sets true, so the
  // use is allowed.
  for (absl::string_view item : absl::StrSplit(SignalFeatures(), ',')) {
    bool positive = true;
    if (!item.empty() && item[0] == '-') {
      positive = false;
      item.remove_prefix(1);
    }
    if (item == use || item == number) result = positive;
  }
  return result;
}

bool SignalHasHandler(int signal) {
  struct sigaction action;
  if (sigaction(signal, nullptr, &action) != 0) return false;
  // With SA_SIGINFO the sa_sigaction member is in use, so sa_handler cannot be compared with
  // SIG_DFL or SIG_IGN.
  if (action.sa_flags & SA_SIGINFO) return true;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

bool SignalHandlerInstallable(const std::string& use, int signal) {
  return SignalUseAllowed(use, signal) && !SignalHasHandler(signal);
}

bool AlternateSignalStacksEnabled() {
  return signal_features_enabled && !SignalFeatures().empty() && failure_signal_handling;
}

size_t AlternateSignalStackSizeFor(size_t page_size, size_t multiplier) {
  // Adds a page to 65535 and masks down to a page multiple, so page_size must be a power of two.
  // For 4096: 69631 & ~4095 = 65536. For 65536: 131071 & ~65535 = 65536.
  return ((65535 + page_size) & ~(page_size - 1)) * multiplier;
}

size_t AlternateSignalStackSize() {
  static absl::once_flag once;
  static size_t multiplier = 1;
  // The multiplier is fetched on the first call only. The page size is queried on every call.
  absl::call_once(once, [] { multiplier = base::StackSizeMultiplier(); });
  return AlternateSignalStackSizeFor(static_cast<size_t>(sysconf(_SC_PAGESIZE)), multiplier);
}

bool SignalUsesAlternateStack(int signal) {
  if (!failure_signal_handling) return false;
  switch (signal) {
    case SIGILL: case SIGTRAP: case SIGABRT: case SIGBUS:
    case SIGFPE: case SIGSEGV: case SIGTERM:
      return true;
    default:
      return false;
  }
}
