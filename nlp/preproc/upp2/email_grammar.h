// E-mail address recognition by a grammar of Internet message addresses
// (addr-spec, angle-addr, name-addr and group, with UTF-8 bytes from 0x80
// on and the obsolete control characters admitted; quoted pairs take any
// byte but NUL; comments nest at most four deep).
//
// MatchEmailRule(text, start) returns how many bytes the start rule matches
// from the beginning of `text`, or -1: start 1 addr-spec, 2 name-addr,
// 3 group, 4 angle-addr (-1 for any other value).
//
// IsGoodEmail(text): the first of group, addr-spec, name-addr and angle-addr
// that matches at all decides; the text is an address when that match
// covers all of it.
//
// The grammar is built once, on first use; matching is one left-to-right
// pass with ordered choice, safe on any thread.
#ifndef NLP_PREPROC_UPP2_EMAIL_GRAMMAR_H_
#define NLP_PREPROC_UPP2_EMAIL_GRAMMAR_H_

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

int MatchEmailRule(absl::string_view text, int start);
bool IsGoodEmail(absl::string_view text);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_EMAIL_GRAMMAR_H_
