// Rewrites UTF-8 text into a reduced character repertoire for preprocessing:
// compatibility forms become plain letters, punctuation look-alikes become
// ASCII punctuation, digits of 16 scripts become ASCII digits, many
// combining marks are deleted, kana with a separate sound mark are joined,
// and a few scripts get their own foldings.
//
// Normalize first replaces two-character sequences from the pair table (left
// to right, without overlap), then maps every code point of the result
// through the code-point table. Malformed bytes come out as U+FFFD. The
// tables are built on first use (thread-safe); Normalize is safe to call from
// any number of threads.
#ifndef NLP_PREPROC_INTERNAL_UNICODE_NORMALIZER_H_
#define NLP_PREPROC_INTERNAL_UNICODE_NORMALIZER_H_

#include <string>

#include "absl/strings/string_view.h"

namespace nlp {

class UnicodeNormalizer {
 public:
  static std::string Normalize(absl::string_view s);
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_UNICODE_NORMALIZER_H_
