#include "translating/native_app/dictionary/diagnostics.h"

#include <atomic>
#include <iostream>

namespace translating::native_app::mergeddict {
namespace {

std::atomic<std::ostream*> installed{nullptr};

}  // namespace

std::ostream& DiagnosticOut() {
  std::ostream* stream = installed.load(std::memory_order_acquire);
  return stream != nullptr ? *stream : std::cout;
}

std::ostream& DiagnosticErr() {
  std::ostream* stream = installed.load(std::memory_order_acquire);
  return stream != nullptr ? *stream : std::cerr;
}

ScopedDiagnosticStream::ScopedDiagnosticStream(std::ostream* stream)
    : previous_(installed.exchange(stream, std::memory_order_acq_rel)) {}

ScopedDiagnosticStream::~ScopedDiagnosticStream() {
  installed.store(previous_, std::memory_order_release);
}

}  // namespace translating::native_app::mergeddict
