// UniversalPreprocToken: one token of the universal preprocessor's working
// list. `begin`/`end` are byte offsets (end exclusive): inside the pipeline
// into the normalised text of the input token, in its output into the
// caller's text. `is_fixed` marks a final token that no later step splits.
//
// Text form (verbose logs): text, tab, begin, tab, end, tab, "true"/"false".
// A sequence prints its tokens separated by single blanks, at most 100 of
// them, then " ...".
//
// AppendSpaceSplitTokens appends the non-empty pieces of `text` between
// blanks (U+0020) as unfixed tokens made from their text alone.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_TOKEN_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_TOKEN_H_

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

struct UniversalPreprocToken {
  explicit UniversalPreprocToken(std::string token_text)
      : text(std::move(token_text)), is_fixed(false), begin(0),
        end(static_cast<int32_t>(text.size())) {}
  UniversalPreprocToken(std::string token_text, bool fixed, int32_t token_begin,
                        int32_t token_end)
      : text(std::move(token_text)), is_fixed(fixed), begin(token_begin), end(token_end) {}

  std::string text;
  bool is_fixed;
  int32_t begin;
  int32_t end;
};

using UniversalPreprocTokenList = std::list<UniversalPreprocToken>;

std::ostream& operator<<(std::ostream& os, const UniversalPreprocToken& token);
std::string TokenDebugString(const UniversalPreprocToken& token);
// The text form of a sequence (list or vector).
std::string TokensDebugString(const UniversalPreprocTokenList& tokens);
std::string TokensDebugString(const std::vector<UniversalPreprocToken>& tokens);

// Kept for callers not yet moved: base::EscapeForLog (base/log_escape.h).
std::string TextForLog(absl::string_view text);

void AppendSpaceSplitTokens(absl::string_view text, std::vector<UniversalPreprocToken>* tokens);

// Replaces the token at `at` by the pieces of `splice` (non-empty): each
// piece's text loses its ASCII white space at both ends and gets offsets
// laid end to end from the token's `begin`; the pieces' own offsets are
// ignored. Returns the first inserted token; *after (when given) receives
// the position after the last one. An empty splice, an empty piece or
// lengths that do not add up to the token's end a fatal check (a component
// broke its contract).
UniversalPreprocTokenList::iterator SpliceTokens(const std::vector<UniversalPreprocToken>& splice,
                                                 UniversalPreprocTokenList* tokens,
                                                 UniversalPreprocTokenList::iterator at,
                                                 UniversalPreprocTokenList::iterator* after);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_TOKEN_H_
