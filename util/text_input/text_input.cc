/*
 * Checks that text input is UTF-8 line by line, after dropping a leading byte-order mark, and
 * reports the first offending line with a reason. FirstBadByte runs ICU's U8_NEXT over one line.
 * The pointer-taking CheckTextInput splits on '\n' and stops at the first failure, and the
 * name-taking overload turns its result into one "file:line" message.
 */
#include "util/text_input/text_input.h"

#include <cstdint>
#include <limits>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "unicode/utf8.h"

namespace util {
namespace {

constexpr absl::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The byte offset of the first malformed sequence of `line`, or -1.
int64_t FirstBadByte(absl::string_view line) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
  const int32_t length = static_cast<int32_t>(line.size());
  // U8_NEXT moves i past the character, or past the bad bytes, and sets cp negative on a malformed
  // sequence; start keeps the offset to report.
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 cp;
    U8_NEXT(bytes, i, length, cp);
    if (cp < 0) return start;
  }
  return -1;
}

}  // namespace

absl::string_view SkipByteOrderMark(absl::string_view text) {
  if (absl::StartsWith(text, kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

bool CheckTextInput(absl::string_view* text, int* line, std::string* why) {
  *text = SkipByteOrderMark(*text);
  absl::string_view rest = *text;
  for (int number = 1;; ++number) {
    const size_t end = rest.find('\n');
    const absl::string_view current = rest.substr(0, end);
    // FirstBadByte indexes with int32_t, so a longer line is rejected before it is scanned.
    if (current.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      *line = number;
      *why = "line longer than 2 GiB";
      return false;
    }
    const int64_t bad = FirstBadByte(current);
    if (bad >= 0) {
      *line = number;
      *why = absl::StrFormat("not valid UTF-8 (byte 0x%02X at byte %d of the line; save the "
                             "file as UTF-8)",
                             static_cast<uint8_t>(current[bad]), bad + 1);
      return false;
    }
    // A last line without '\n' ends the loop; a trailing '\n' leaves an empty final line, which
    // passes.
    if (end == absl::string_view::npos) return true;
    rest.remove_prefix(end + 1);
  }
}

bool CheckTextInput(absl::string_view* text, const std::string& name, std::string* error) {
  int line = 0;
  std::string why;
  if (CheckTextInput(text, &line, &why)) return true;
  *error = name.empty() ? absl::StrCat("line ", line, ": ", why)
                        : absl::StrCat(name, ":", line, ": ", why);
  return false;
}

}  // namespace util
