#include "util/hash/string_helpers.h"

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"

namespace {

bool IsAsciiBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace

bool ParseLeadingBoolValue(absl::string_view text, bool default_value) {
  size_t start = 0;
  while (start < text.size() && IsAsciiBlank(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && absl::ascii_isalnum(text[end])) ++end;
  const absl::string_view word = text.substr(start, end - start);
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
  size_t n = 0;
  while (n < s->size() && chars.find((*s)[n]) != absl::string_view::npos) ++n;
  if (n > 0) s->erase(0, n);
  return n;
}

size_t TrimStringRight(std::string* s, absl::string_view chars) {
  size_t keep = s->size();
  while (keep > 0 && chars.find((*s)[keep - 1]) != absl::string_view::npos) {
    --keep;
  }
  const size_t removed = s->size() - keep;
  if (removed > 0) s->erase(keep);
  return removed;
}
