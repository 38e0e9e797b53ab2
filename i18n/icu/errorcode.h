// ICU error-code holder passed to every ICU call of the library. Its status
// starts as U_ZERO_ERROR; a failure still held when it goes out of scope is
// logged once as an ERROR line naming the ICU status (reset() first to
// suppress it). ICU's assertSuccess() on a failure ends the process.
// ThrowIfOutOfMemory() turns ICU's memory failure into std::bad_alloc, so a
// caller's fallback for other failures never changes a result silently.
#ifndef I18N_ICU_ERRORCODE_H_
#define I18N_ICU_ERRORCODE_H_

#include "unicode/errorcode.h"

namespace kelpicu {

class ErrorCode : public icu::ErrorCode {
 public:
  ErrorCode() = default;
  ~ErrorCode() override;

  // Throws std::bad_alloc (and logs nothing) when the status is
  // U_MEMORY_ALLOCATION_ERROR.
  void ThrowIfOutOfMemory();

 protected:
  // Called by assertSuccess() on a failure: logs FATAL with the status name.
  void handleFailure() const override;
};

}  // namespace kelpicu

#endif  // I18N_ICU_ERRORCODE_H_
