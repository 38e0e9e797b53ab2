// StripTamilEndings(text, &output): drops a word's final consonant with
// virama (க், ச், த், ப்) when the next word begins with the same consonant.
// Words are the non-empty pieces between spaces; the output joins them with
// single spaces (so runs of spaces collapse and the ends are trimmed). The
// last word never changes. Always returns true.
#ifndef NLP_PREPROC_INTERNAL_TAMIL_ENDING_STRIPPING_H_
#define NLP_PREPROC_INTERNAL_TAMIL_ENDING_STRIPPING_H_

#include <string>

#include "absl/strings/string_view.h"

namespace nlp {

bool StripTamilEndings(absl::string_view text, std::string* output);

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_TAMIL_ENDING_STRIPPING_H_
