/*
 * Parses a leading yes/no word from option text, and trims listed bytes from either end of a
 * string in place. The parser looks only at the first run of letters and digits after white space.
 * Trailing punctuation is therefore ignored, while leading punctuation yields an empty word and
 * the default.
 */
#include "util/hash/string_helpers.h"

#include <algorithm>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"

bool ParseLeadingBoolValue(absl::string_view text, bool default_value) {
  size_t start = 0;
  while (start < text.size() && absl::ascii_isspace(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && absl::ascii_isalnum(text[end])) ++end;
  const absl::string_view word = text.substr(start, end - start);
  // Single characters are matched case by case against a fixed set, so "T" or "2" gives the
  // default rather than true.
  if (word.size() == 1) {
    switch (word[0]) {
      case '0':
      case 'n':
      case 'N':
        return false;
      case '1':
      case 'y':
      case 'Y':
        return true;
      default:
        return default_value;
    }
  }
  if (absl::EqualsIgnoreCase(word, "no") ||
      absl::EqualsIgnoreCase(word, "false")) {
    return false;
  }
  if (absl::EqualsIgnoreCase(word, "yes") ||
      absl::EqualsIgnoreCase(word, "true")) {
    return true;
  }
  return default_value;
}

size_t TrimStringLeft(std::string* s, absl::string_view chars) {
  // find_first_not_of returns npos when every byte is listed, and min turns that into the whole
  // length. The overload that takes a length lets chars hold NUL bytes.
  const size_t n = std::min(s->find_first_not_of(chars.data(), 0, chars.size()), s->size());
  s->erase(0, n);
  return n;
}

size_t TrimStringRight(std::string* s, absl::string_view chars) {
  const size_t last = s->find_last_not_of(chars.data(), std::string::npos, chars.size());
  // npos means every byte is listed and nothing is kept; for example, "xxxx" trimmed of "x" keeps
  // 0 bytes and removes 4.
  const size_t keep = last == std::string::npos ? 0 : last + 1;
  const size_t removed = s->size() - keep;
  s->erase(keep);
  return removed;
}
