#include "nlp/preproc/upp2/utf8_whitespace_delimiter.h"

#include <algorithm>
#include <cstdint>

#include "base/logging.h"
#include "i18n/utf8/letter.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// The character starting at pos, never beyond the end of text.
absl::string_view CharAt(absl::string_view text, size_t pos) {
  if (pos >= text.size()) return absl::string_view(text.data() + text.size(), 0);
  const size_t length = std::max<int32_t>(
      1, EncodingUtils::UTF8FirstCharLength(text.data() + pos));
  return text.substr(pos, std::min(length, text.size() - pos));
}

}  // namespace

absl::string_view UTF8WhitespaceDelimiter::Find(absl::string_view text,
                                                size_t pos) const {
  const size_t start = std::min(pos, text.size());
  const absl::string_view rest = text.substr(start);
  const size_t w = WhitespaceSpan(rest.data(), static_cast<int32_t>(rest.size()));
  const absl::string_view rest2 = text.substr(std::min(start + w, text.size()));
  const size_t n =
      WhitespaceSpanNot(rest2.data(), static_cast<int32_t>(rest2.size()));
  if (w > 0) {
    VLOG(10) << "Word '" << rest2.substr(0, n) << "'";
    return CharAt(text, start);
  }
  // The span of non-white space stops at ill-formed bytes as well; they
  // belong to the word, so the search goes on past them.
  size_t q = start + n;
  while (q < text.size() &&
         WhitespaceSpan(text.data() + q, static_cast<int32_t>(text.size() - q)) == 0) {
    ++q;
    q += WhitespaceSpanNot(text.data() + q, static_cast<int32_t>(text.size() - q));
  }
  return CharAt(text, q);
}

}  // namespace universal_preprocessor
}  // namespace nlp
