/*
 * Find advances length_ characters with ICU's U8_FWD_1 and returns an empty view there, which
 * absl::StrSplit takes as the cut between two pieces.
 */
#include "i18n/utf8/strutil.h"

#include <algorithm>
#include <cstdint>

#include "base/logging.h"
#include "unicode/utf8.h"

ByUTF8CharLength::ByUTF8CharLength(int32_t length) : length_(length) {
  CHECK(0 < length);
}

absl::string_view ByUTF8CharLength::Find(absl::string_view text, size_t pos) const {
  const size_t start = std::min(pos, text.size());
  const size_t rest = text.size() - start;
  // Fewer bytes than length_ also means fewer characters, so the rest is the last piece.
  if (rest < static_cast<size_t>(length_)) return text.substr(text.size(), 0);
  // ICU's forward step counts a malformed sequence as its maximal
  // well-formed prefix.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t end = text.size();
  size_t i = start;
  for (int32_t k = 0; k < length_ && i < end; ++k) U8_FWD_1(p, i, end);
  return text.substr(i, 0);
}
