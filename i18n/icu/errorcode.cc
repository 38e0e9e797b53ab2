#include "i18n/icu/errorcode.h"

#include "base/logging.h"

namespace kelpicu {

ErrorCode::~ErrorCode() {
  if (isFailure()) LOG(ERROR) << errorName();
}

void ErrorCode::handleFailure() const { LOG(FATAL) << errorName(); }

}  // namespace kelpicu
