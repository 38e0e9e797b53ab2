// Test support: runs a text through the universal preprocessor singleton
// (default todo, limited to the components linked in) and checks the output
// against the caller's text: every token is non-empty, its [begin, end)
// lies inside the text on character starts (an ill-formed byte counts as
// one character), its text is that slice, and the tokens come in order
// without overlap. Also runs Normalize first, then the same checks on the
// normalised text.
#ifndef NLP_PREPROC_UPP2_TESTING_PROCESS_TEXT_CHECK_H_
#define NLP_PREPROC_UPP2_TESTING_PROCESS_TEXT_CHECK_H_

#include <string>

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {
namespace fixtures {

// False with the reason in *error when a check fails.
bool CheckProcessText(int language, absl::string_view text, std::string* error);

// Writes the seed inputs of the fuzz target into `folder` (created when
// missing): byte 0 selects the language, the rest is the text. False (with
// a line on standard error) when a seed cannot be written.
bool WriteProcessTextSeeds(const std::string& folder);

}  // namespace fixtures
}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_TESTING_PROCESS_TEXT_CHECK_H_
