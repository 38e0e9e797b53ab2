// A delimiter for absl::StrSplit that cuts UTF-8 text at Unicode white space
// (the White_Space property): every white-space character is one delimiter,
// so a run of white space gives empty pieces between its characters.
// Ill-formed bytes are word bytes.
//
// Find(text, pos) returns the next white-space character at or after pos as
// a view into text, or an empty view at the end of text when there is none.
#ifndef NLP_PREPROC_UPP2_UTF8_WHITESPACE_DELIMITER_H_
#define NLP_PREPROC_UPP2_UTF8_WHITESPACE_DELIMITER_H_

#include <cstddef>

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

class UTF8WhitespaceDelimiter {
 public:
  absl::string_view Find(absl::string_view text, size_t pos) const;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UTF8_WHITESPACE_DELIMITER_H_
