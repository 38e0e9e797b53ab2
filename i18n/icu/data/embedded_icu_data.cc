#include "i18n/icu/data/embedded_icu_data.h"

#include <new>

#include <unicode/udata.h>
#include <unicode/utypes.h>

#include "base/logging.h"

namespace kelpicu {

bool RegisterEmbeddedICUData() {
  static const bool registered = [] {
    UErrorCode status = U_ZERO_ERROR;
    // Adds the package to ICU's list of common data; ICU's linked-in data
    // stays in the list and is searched as well.
    udata_setCommonData(GetEmbeddedICUData(), &status);
    // Thrown out of the initialiser, so that the next call tries again.
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) {
      LOG(ERROR) << "Embedded ICU data not accepted: " << u_errorName(status);
      return false;
    }
    return true;
  }();
  return registered;
}

}  // namespace kelpicu
