// Process-wide settings of the sentence splitter, as Abseil flags that keep
// their compiled-in defaults (nothing in the library changes them; tests may
// with absl::SetFlag).
//
//   sentence_splitter_ignore_quotes  bool   false  quotation marks and
//                                    parentheses are not tracked
//   split_long_sentences             bool   false  sentence pieces of at least
//                                    max_sentence_length bytes are cut into
//                                    pieces of that many bytes (at character
//                                    boundaries)
//   max_sentence_length              int32  1000   a sentence this long (in
//                                    characters) no longer waits for a closing
//                                    quotation mark or parenthesis
#ifndef TRANSLATING_UTIL_SENTENCE_SPLITTER_SETTINGS_H_
#define TRANSLATING_UTIL_SENTENCE_SPLITTER_SETTINGS_H_

#include <cstdint>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(bool, sentence_splitter_ignore_quotes);
ABSL_DECLARE_FLAG(bool, split_long_sentences);
ABSL_DECLARE_FLAG(int32_t, max_sentence_length);

#endif  // TRANSLATING_UTIL_SENTENCE_SPLITTER_SETTINGS_H_
