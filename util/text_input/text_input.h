// What every tool accepts as a text input (phrase tables, word lists,
// n-gram lists, ARPA files, plain text): UTF-8, lines ended by '\n', with
// an optional UTF-8 byte-order mark at the very start, which is skipped so
// that it never becomes part of the first word.
//
//   if (!util::CheckTextInput(&text, name, error)) return false;
//   // *error: "t.txt:3: not valid UTF-8 (byte 0xE9 at byte 8 of the line; ...)"
#ifndef UTIL_TEXT_INPUT_TEXT_INPUT_H_
#define UTIL_TEXT_INPUT_TEXT_INPUT_H_

#include <string>

#include "absl/strings/string_view.h"

namespace util {

// *text without a leading UTF-8 byte-order mark (EF BB BF).
absl::string_view SkipByteOrderMark(absl::string_view text);

// Removes a leading byte-order mark from *text, then checks that every
// line is well-formed UTF-8 (shortest forms, no surrogates, nothing above
// U+10FFFF). False with the 1-based number of the first bad line and the
// reason (the offending byte and its column) otherwise.
bool CheckTextInput(absl::string_view* text, int* line, std::string* why);

// The same with the error as "<name>:<line>: <reason>", or "line <line>:
// <reason>" when `name` is empty.
bool CheckTextInput(absl::string_view* text, const std::string& name, std::string* error);

}  // namespace util

#endif  // UTIL_TEXT_INPUT_TEXT_INPUT_H_
