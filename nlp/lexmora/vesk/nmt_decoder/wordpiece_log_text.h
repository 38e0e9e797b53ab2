// How word-piece code quotes words and pieces in log lines: at most the
// first 100 bytes, C-escaped, so that no log line carries raw outside bytes
// or a whole text.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_LOG_TEXT_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_LOG_TEXT_H_

#include <string>

#include "absl/strings/escaping.h"
#include "absl/strings/string_view.h"

inline std::string WordpieceLogText(absl::string_view text) {
  constexpr size_t kMaxLoggedBytes = 100;
  return absl::CHexEscape(text.substr(0, kMaxLoggedBytes));
}

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_LOG_TEXT_H_
