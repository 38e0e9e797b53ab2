// ICU error-code holder passed to every ICU call of the library. Its status
// starts as U_ZERO_ERROR; a failure still held when it goes out of scope is
// logged once as an ERROR line naming the ICU status (reset() first to
// suppress it). ICU's assertSuccess() on a failure ends the process.
#ifndef I18N_ICU_ERRORCODE_H_
#define I18N_ICU_ERRORCODE_H_

#include "unicode/errorcode.h"

namespace kelpicu {

class ErrorCode : public icu::ErrorCode {
 public:
  ErrorCode() = default;
  ~ErrorCode() override;

 protected:
  // Called by assertSuccess() on a failure: logs FATAL with the status name.
  void handleFailure() const override;
};

}  // namespace kelpicu

#endif  // I18N_ICU_ERRORCODE_H_
