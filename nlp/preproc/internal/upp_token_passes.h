// The passes the universal preprocessing component runs over the tokens of
// a segment after the universal preprocessor has cut them:
//   SplitHyphenatedTokens  hyphenated tokens (not URLs or e-mail addresses)
//                          go through the "upp1_hyphen_splitter"; a lone
//                          "-" becomes "--";
//   SplitTokensAtBlanks    tokens are cut at blank characters (spaces of
//                          every kind, Ethiopic word separators except a
//                          doubled U+1361, direction marks, non-interchange-
//                          valid code points); offsets stay byte-exact, an
//                          invalid byte stays one byte;
//   PostNormalize          PostNormalizeText on every token; tokens it
//                          empties are dropped.
// `rift_groups` is either empty (no bookkeeping; left alone) or parallel to
// the tokens; every produced token gets the group of its source token and a
// dropped token takes its group with it.
#ifndef NLP_PREPROC_INTERNAL_UPP_TOKEN_PASSES_H_
#define NLP_PREPROC_INTERNAL_UPP_TOKEN_PASSES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/universal_preproc_token.h"

namespace nlp {

using UppTokens = std::vector<universal_preprocessor::UniversalPreprocToken>;

void SplitHyphenatedTokens(UppTokens* tokens, std::vector<int32_t>* rift_groups);
void SplitTokensAtBlanks(UppTokens* tokens, std::vector<int32_t>* rift_groups);
void PostNormalize(int32_t language, UppTokens* tokens, std::vector<int32_t>* rift_groups);

// Unicode-normalises `text`, maps 。、〜… to . , -- ..., applies the script
// replacements (Lao, Ethiopic, Bengali, Tamil, Tibetan) and, for TAMIL,
// strips the Tamil endings.
std::string PostNormalizeText(int32_t language, absl::string_view text);

// Whether `s` reads as a URL or an e-mail address: it has a "." and does
// not end in punctuation, a quote or a bracket.
bool LooksLikeUrlOrEmail(absl::string_view s);

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_UPP_TOKEN_PASSES_H_
