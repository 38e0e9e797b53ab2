// Small text helpers for option values of component specs.
//
//   ParseLeadingBoolValue  Skips leading ASCII white space and reads the
//                          leading run of ASCII letters and digits: "0", "n",
//                          "N", "no", "false" give false; "1", "y", "Y",
//                          "yes", "true" give true (the longer words in any
//                          case). Anything else gives default_value.
//   TrimStringLeft/Right   Remove the longest prefix / suffix of bytes that
//                          occur in chars; return how many bytes were removed.
#ifndef UTIL_HASH_STRING_HELPERS_H_
#define UTIL_HASH_STRING_HELPERS_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"

bool ParseLeadingBoolValue(absl::string_view text, bool default_value);

size_t TrimStringLeft(std::string* s, absl::string_view chars);
size_t TrimStringRight(std::string* s, absl::string_view chars);

#endif  // UTIL_HASH_STRING_HELPERS_H_
