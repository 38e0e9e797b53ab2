// Finding words in the word lists, allowing case and accent differences.
//
// Block k of a word list holds the words of k + 1 coded bytes, sorted
// byte-wise (two-byte codings) or by the T4 sort keys of their bytes
// (one-byte codings); words with equal key sequences are nearby words, and
// NearbyDifference ranks them: 0 equal, 1 or 2 case (2 at the first
// position), 4 a variant of the letter (same T3(T2)), 8 another letter.
// Word counts and positions come from the block index and are clamped to
// the character area, so no lookup reads outside its segment.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NEARBY_LOOKUP_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NEARBY_LOOKUP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/word_encoding.h"

namespace translating::native_app::mergeddict {

int NearbyDifference(const Encoding& enc, const uint8_t* a, const uint8_t* b, size_t n);

// Id of the coded word in the word list, 0 when absent. A block whose bits
// per word disagree with its position is reported on standard error.
uint32_t LookupEncodedNearby(absl::string_view coded, const SegmentEntry& list,
                             const Encoding& enc);

// For each token: the dictionary's form and id of the first source word
// list that holds it, else the token itself and id 0.
void LookupSourceTokens(const DictSegments& state, const std::vector<std::string>& tokens,
                        std::vector<std::string>* internal_tokens,
                        std::vector<int32_t>* internal_ids);

// Id of `word` in the target word lists (types 4-9), 0 when absent.
uint32_t LookupTargetWordId(const DictSegments& state, absl::string_view word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NEARBY_LOOKUP_H_
