// Per-token character normalisation of the universal preprocessor.
//
// CharMap: code point -> canonical look-alike (script digits to ASCII
// digits, full-width forms to ASCII, typographic quotes, dashes and the
// punctuation of many scripts to ASCII, full-width currency signs).
// FillCharMap fills it; kCharMapSize is its entry count.
//
// NormalizeTokenText(text, char_map, out, position_map) writes the
// normalised text: half-width katakana become full width (merging a
// following voiced or semi-voiced mark), two Ethiopic wordspaces become ".",
// a backtick after an Armenian letter becomes ",", blank-like code points
// become blanks, and everything else goes through the map. position_map
// gets out->size() + 1 entries: entry o is the input byte offset of the
// output character starting at output byte o (also o = output size), -1
// elsewhere. Ill-formed bytes become U+FFFD each and the map follows the
// bytes actually consumed, so every entry lies inside [0, text.size()].
#ifndef NLP_PREPROC_UPP2_CHAR_NORMALIZATION_H_
#define NLP_PREPROC_UPP2_CHAR_NORMALIZATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "util/utf8/internal/char32.h"

namespace nlp {
namespace universal_preprocessor {

using CharMap = absl::flat_hash_map<char32, char32>;

// 170 script digits + 93 full-width forms + 122 punctuation entries, less
// the ten full-width digits that both the digit runs and the full-width
// range hold (same targets): 375 distinct code points.
constexpr int kCharMapSize = 375;

void FillCharMap(CharMap* char_map);

// Whether normalisation turns cp into a blank.
bool IsBlankLikeCodepoint(char32 cp);

void NormalizeTokenText(absl::string_view text, const CharMap& char_map, std::string* out,
                        std::vector<int32_t>* position_map);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_CHAR_NORMALIZATION_H_
