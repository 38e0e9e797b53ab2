/*
 * Holds an ICU status: failures left at destruction are logged, allocation failures become
 * std::bad_alloc, and asserted failures are fatal.
 */
#include "i18n/icu/errorcode.h"

#include <new>

#include "base/logging.h"

namespace kelpicu {

ErrorCode::~ErrorCode() {
  if (isFailure()) LOG(ERROR) << errorName();
}

void ErrorCode::ThrowIfOutOfMemory() {
  if (get() != U_MEMORY_ALLOCATION_ERROR) return;
  // Cleared first, so the destructor logs nothing for this failure.
  reset();
  throw std::bad_alloc();
}

void ErrorCode::handleFailure() const { LOG(FATAL) << errorName(); }

}  // namespace kelpicu
