// Kept for callers not yet moved: use base::EscapeForLog (base/log_escape.h).
#ifndef NLP_PREPROC_INTERNAL_LOGGABLE_TEXT_H_
#define NLP_PREPROC_INTERNAL_LOGGABLE_TEXT_H_

#include <string>

#include "absl/strings/string_view.h"
#include "base/log_escape.h"

namespace nlp {

inline std::string LoggableText(absl::string_view text) { return base::EscapeForLog(text); }

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_LOGGABLE_TEXT_H_
