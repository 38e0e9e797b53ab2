/*
 * Picks the stream that diagnostics go to: the installed stream when there is one, otherwise
 * standard error or a discarding stream, depending on the host's minimum log priority.
 * ScopedDiagnosticStream swaps the installed pointer atomically and puts the previous one back
 * when it is destroyed, so nested scopes must end in reverse order.
 */
#include "translating/native_app/dictionary/diagnostics.h"

#include <atomic>
#include <iostream>

#include "platform/android/log.h"

namespace translating::native_app::mergeddict {
namespace {

// Android's priority of information lines.
constexpr int kInfoPriority = 4;

std::atomic<std::ostream*> installed{nullptr};

std::ostream& Default() {
  // A stream without a buffer drops what is written to it.
  static std::ostream* const discard = new std::ostream(nullptr);
  // A host minimum priority of 4 or lower means information lines are shown, so output goes to
  // standard error.
  return platform::HostLogMinPriority() <= kInfoPriority ? std::cerr : *discard;
}

}  // namespace

std::ostream& DiagnosticOut() {
  std::ostream* stream = installed.load(std::memory_order_acquire);
  return stream != nullptr ? *stream : Default();
}

std::ostream& DiagnosticErr() { return DiagnosticOut(); }

// The exchange returns the stream that was installed before, which the destructor restores, even
// when that is null.
ScopedDiagnosticStream::ScopedDiagnosticStream(std::ostream* stream)
    : previous_(installed.exchange(stream, std::memory_order_acq_rel)) {}

ScopedDiagnosticStream::~ScopedDiagnosticStream() {
  installed.store(previous_, std::memory_order_release);
}

}  // namespace translating::native_app::mergeddict
