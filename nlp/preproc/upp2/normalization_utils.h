// Text rewriting that keeps an OffsetMap up to date.
//
// ReplaceAllWithOffsetMap(from, to, text, offset_map) replaces every
// non-overlapping occurrence of `from` in *text (left to right) by `to`.
// When offset_map is given it must describe the edits that produced *text
// (its edited side is *text); afterwards it leads from the original source
// through this replacement too. Nothing changes when `from` does not occur.
//
// NormalizeMalayalamChillus rewrites the old Malayalam chillu sequences
// (consonant + virama + zero width joiner) to the atomic chillu letters.
// The text must be structurally valid UTF-8 (fatal otherwise).
#ifndef NLP_PREPROC_UPP2_NORMALIZATION_UTILS_H_
#define NLP_PREPROC_UPP2_NORMALIZATION_UTILS_H_

#include <string>

#include "absl/strings/string_view.h"
#include "i18n/icu/offsetmap.h"

namespace nlp {
namespace universal_preprocessor {

void ReplaceAllWithOffsetMap(absl::string_view from, absl::string_view to, std::string* s,
                             OffsetMap* offsetmap);

void NormalizeMalayalamChillus(std::string* s, OffsetMap* offsetmap);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_NORMALIZATION_UTILS_H_
