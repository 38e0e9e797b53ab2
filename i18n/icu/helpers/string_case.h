// ASCII-case-insensitive comparison of byte strings. Both compare the
// strings as NUL-terminated C strings, so the comparison ends at the first
// NUL byte of either string.
#ifndef I18N_ICU_HELPERS_STRING_CASE_H_
#define I18N_ICU_HELPERS_STRING_CASE_H_

#include <string>

namespace kelpicu {

// strcasecmp of the two strings: negative, zero or positive.
int StringCaseCompare(const std::string& a, const std::string& b);

// StringCaseCompare(a, b) == 0.
bool StringCaseEqual(const std::string& a, const std::string& b);

}  // namespace kelpicu

#endif  // I18N_ICU_HELPERS_STRING_CASE_H_
