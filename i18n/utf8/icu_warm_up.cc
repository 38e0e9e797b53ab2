// ICU computes some of its data on first use under a once-guard that keeps
// the first attempt's error for good: when memory runs out while it builds
// the code point ranges of a property source (the "inclusions" every
// property set starts from) or a normalizer instance, every later request
// of that kind fails for the rest of the process. The library builds its
// sets from compiled-in patterns on first use, so that a translation that
// ran short of memory once would stop every translation after it. Hence
// this object, linked wherever the set wrapper is, has ICU compute all of
// them while the library loads, before any load or translation runs.
#include "unicode/normalizer2.h"
#include "unicode/uchar.h"
#include "unicode/uniset.h"

namespace i18n_utils {
namespace {

// The inclusions of each property's source; the set itself is dropped.
void ComputeInclusions(UProperty property, int32_t value) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set;
  set.applyIntPropertyValue(property, value, status);
}

bool WarmUp() {
  for (int p = UCHAR_BINARY_START; p < UCHAR_BINARY_LIMIT; ++p) {
    ComputeInclusions(static_cast<UProperty>(p), 1);
  }
  for (int p = UCHAR_INT_START; p < UCHAR_INT_LIMIT; ++p) {
    ComputeInclusions(static_cast<UProperty>(p), 0);
  }
  ComputeInclusions(UCHAR_GENERAL_CATEGORY_MASK, U_GC_L_MASK);
  UErrorCode status = U_ZERO_ERROR;
  icu::Normalizer2::getNFCInstance(status);
  status = U_ZERO_ERROR;
  icu::Normalizer2::getNFKCInstance(status);
  status = U_ZERO_ERROR;
  icu::Normalizer2::getNFKCCasefoldInstance(status);
  return true;
}

[[maybe_unused]] const bool warmed_up = WarmUp();

}  // namespace
}  // namespace i18n_utils
