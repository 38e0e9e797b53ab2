/*
 * Maps each word of a translation to its transliteration through the target Transliteration
 * segments. The first segment's table, found at the offset stored at segment offset 40, turns a
 * target word id into a transliteration id. WordBytesById then resolves that id over all
 * Transliteration segments.
 */
#include "translating/native_app/dictionary/transliteration.h"

#include <vector>

#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/word_lists.h"

namespace translating::native_app::mergeddict {
namespace {

// The space and the ASCII punctuation characters but ' and `.
constexpr char kDelimiters[] = " !\"#$%&()*+,-./:;<=>?@[\\]^_{|}~";
static_assert(sizeof(kDelimiters) - 1 == 31, "31 delimiters");

}  // namespace

std::string TransliterateTranslation(const DictSegments& state, absl::string_view text) {
  std::string result;
  const std::vector<absl::string_view> pieces =
      absl::StrSplit(text, absl::ByAnyChar(kDelimiters), absl::SkipEmpty());
  for (absl::string_view piece : pieces) {
    // The returned id indexes the table at 4 bytes per entry; the offset is computed in 64 bits,
    // so a large id cannot wrap.
    const uint32_t id = LookupTargetWordId(state, piece);
    if (state.trg_transliterations.empty()) continue;
    const SegmentEntry& first = state.trg_transliterations.front();
    const uint32_t value =
        SegmentU32(first, uint64_t{SegmentU32(first, kParam40Offset)} + 4 * uint64_t{id});
    // A zero slot, including one read past the segment, means no transliteration, and the word
    // adds neither text nor a blank.
    if (value == 0) continue;
    if (!result.empty()) result += ' ';
    result += WordBytesById(state.trg_transliterations, value);
  }
  return result;
}

}  // namespace translating::native_app::mergeddict
