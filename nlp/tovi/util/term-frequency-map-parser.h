// Term-frequency maps: a text whose line 0 is the number of terms N and
// whose lines 1..N are "<term> <frequency>" (the frequency is the text after
// the last blank, a positive int64; the term may hold blanks or be empty),
// with frequencies that never increase. Lines after line N are ignored; a
// "\r" before "\n" stays part of the line. Malformed text logs one ERROR.
#ifndef NLP_TOVI_UTIL_TERM_FREQUENCY_MAP_PARSER_H_
#define NLP_TOVI_UTIL_TERM_FREQUENCY_MAP_PARSER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"

namespace nlp_tovi {

// Appends (term, frequency) pairs with frequency >= min_frequency, reading
// at most max_num_terms terms (<= 0: no limit). Pairs appended before a
// failure stay.
bool ReadTermFrequencyMap(absl::string_view text, int32_t min_frequency, int32_t max_num_terms,
                          std::vector<std::pair<std::string, int64_t>>* terms);

// The terms in file order; nothing is appended on failure.
bool ReadTerms(absl::string_view text, std::vector<std::string>* terms);

}  // namespace nlp_tovi

#endif  // NLP_TOVI_UTIL_TERM_FREQUENCY_MAP_PARSER_H_
