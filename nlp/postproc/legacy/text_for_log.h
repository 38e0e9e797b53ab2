// TextForLog: caller text as it may appear in a log line: C-escaped, cut
// to its first 100 bytes, with the full byte length added when cut.
#ifndef NLP_POSTPROC_LEGACY_TEXT_FOR_LOG_H_
#define NLP_POSTPROC_LEGACY_TEXT_FOR_LOG_H_

#include <string>

#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"

namespace nlp {
namespace legacy_postproc {

inline std::string TextForLog(absl::string_view text) {
  constexpr size_t kMaxBytes = 100;
  if (text.size() <= kMaxBytes) return absl::CHexEscape(text);
  return absl::StrCat(absl::CHexEscape(text.substr(0, kMaxBytes)), "... (", text.size(),
                      " bytes)");
}

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_TEXT_FOR_LOG_H_
