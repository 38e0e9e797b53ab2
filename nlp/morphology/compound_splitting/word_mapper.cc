/*
 * Accepts only the one spec, failing a check on any other, and maps a word by lower-casing it with
 * UniLib whatever the language.
 */
#include "nlp/morphology/compound_splitting/word_mapper.h"

#include "base/logging.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {

WordMapper::WordMapper(absl::string_view s) { CHECK_EQ(s, "ALL/lc=yes"); }

std::string WordMapper::Map(int32_t /*language*/, absl::string_view text) const {
  return UniLib::LowercaseString(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace nlp
