/*
 * Wraps POSIX strcasecmp for std::string, so the comparison stops at the first NUL of either
 * string.
 */
#include "i18n/icu/helpers/string_case.h"

#include <strings.h>

namespace kelpicu {

int StringCaseCompare(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str());
}

bool StringCaseEqual(const std::string& a, const std::string& b) {
  return StringCaseCompare(a, b) == 0;
}

}  // namespace kelpicu
