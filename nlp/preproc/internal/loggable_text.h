// Caller text in log lines: at most the first 100 bytes, C-escaped.
#ifndef NLP_PREPROC_INTERNAL_LOGGABLE_TEXT_H_
#define NLP_PREPROC_INTERNAL_LOGGABLE_TEXT_H_

#include <string>

#include "absl/strings/escaping.h"
#include "absl/strings/string_view.h"

namespace nlp {

inline std::string LoggableText(absl::string_view text) {
  return absl::CHexEscape(text.substr(0, 100));
}

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_LOGGABLE_TEXT_H_
