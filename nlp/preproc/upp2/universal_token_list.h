// The built-in token list (156 entries: abbreviations, initials, emoticons
// and composed symbols) in the format read by UniversalTokenMatcher::Load.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_LIST_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_LIST_H_

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

absl::string_view UniversalTokenListText();

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_LIST_H_
