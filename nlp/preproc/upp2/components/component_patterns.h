// Helpers shared by the universal preprocessor's components: compiling a
// compiled-in pattern (fatal when it does not parse), dropping a result
// that is no split, and the ASCII digit test of the number components.
#ifndef NLP_PREPROC_UPP2_COMPONENTS_COMPONENT_PATTERNS_H_
#define NLP_PREPROC_UPP2_COMPONENTS_COMPONENT_PATTERNS_H_

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/universal_preproc_token.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

inline std::unique_ptr<RE2> CompilePattern(const std::string& pattern) {
  auto re = std::make_unique<RE2>(pattern);
  CHECK(re->ok()) << "Bad pattern " << pattern << ": " << re->error();
  return re;
}

// A lone unfixed piece is no split: the pipeline takes an empty result for
// "nothing to do" and rejects a single unfixed piece.
inline void DropLoneUnfixedPiece(std::vector<UniversalPreprocToken>* new_tokens) {
  if (new_tokens->size() == 1 && !new_tokens->front().is_fixed) new_tokens->clear();
}

inline bool HasAsciiDigit(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_COMPONENTS_COMPONENT_PATTERNS_H_
