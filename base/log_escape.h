// Bytes read from a file or given by a caller, made safe to quote in a log
// line or an error text: control bytes (below 0x20 and 0x7F), backslashes
// and bytes that are not part of well-formed UTF-8 become C-style escapes
// (\n, \t, \\, \xNN), so the bytes cannot forge log lines or hide in them;
// printable text, quotes and well-formed UTF-8 stay readable. The result
// covers at most the first kMaxLoggedBytes input bytes (never half a
// character) and ends in "..." after a cut, so a file cannot flood the log.
// A user's whole text is never logged: log its length instead.
#ifndef BASE_LOG_ESCAPE_H_
#define BASE_LOG_ESCAPE_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"

namespace base {

inline constexpr size_t kMaxLoggedBytes = 100;

std::string EscapeForLog(absl::string_view bytes);

}  // namespace base

#endif  // BASE_LOG_ESCAPE_H_
