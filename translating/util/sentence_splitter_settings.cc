/*
 * Defines the three flags the header declares, giving each its compiled-in default and the help
 * text shown with it.
 */
#include "translating/util/sentence_splitter_settings.h"

#include "absl/flags/flag.h"

ABSL_FLAG(bool, sentence_splitter_ignore_quotes, false,
          "Do not track quotation marks and parentheses when splitting sentences.");
ABSL_FLAG(bool, split_long_sentences, false,
          "Cut sentences of at least max_sentence_length bytes.");
ABSL_FLAG(int32_t, max_sentence_length, 1000,
          "Length from which a sentence no longer waits for a closing quote.");
