// Which signals the base runtime may take over, and whether their handlers
// run on an alternate signal stack.
//
// A use ("hup", "pipe", "stackdump", "profiling", ...) is allowed for a
// signal when the signal-features list names the use or the signal number
// (a leading '-' refuses it; the last matching item wins). The list is only
// consulted when signal features are enabled, which nothing in this library
// does: only "hup" and "pipe" are ever allowed.
#ifndef BASE_SIGNAL_POLICY_H_
#define BASE_SIGNAL_POLICY_H_

#include <cstddef>
#include <string>

bool SignalUseAllowed(const std::string& use, int signal);

// True when sigaction reports a handler other than SIG_DFL and SIG_IGN.
bool SignalHasHandler(int signal);

// SignalUseAllowed(use, signal) and no handler installed yet.
bool SignalHandlerInstallable(const std::string& use, int signal);

bool AlternateSignalStacksEnabled();

// 64 KiB rounded up to whole pages, times the allocator's stack-size
// multiplier (1 when it has none).
size_t AlternateSignalStackSize();

// True for SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV and SIGTERM
// while failure-signal handling is on.
bool SignalUsesAlternateStack(int signal);

// Test hook: sets the switch and the signal_features flag.
void SetSignalFeaturesForTesting(bool enabled, const std::string& features);

// Page-size arithmetic of AlternateSignalStackSize, exposed for tests.
size_t AlternateSignalStackSizeFor(size_t page_size, size_t multiplier);

#endif  // BASE_SIGNAL_POLICY_H_
