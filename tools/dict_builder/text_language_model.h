// Estimates the target language model from plain text: one sentence per
// line, tokens split at white space, with ASCII punctuation at the start
// or end of a token split off as tokens of its own. A sentence's first
// token is lower-cased when only its lower-case form is a target word of
// the phrase table. N-grams up to `order` are counted over each sentence
// between <s> and </s>, and the probabilities are those of interpolated
// absolute discounting (one discount per order, D = n1 / (n1 + 2 n2) from
// the counts of n-grams seen once and twice), with the lowest order
// interpolated with a uniform distribution over the vocabulary and <unk>.
// The model is written in back-off form, which is exact for it: costs
// -log10 p(w | h) for the seen n-grams, and as back-off cost of h the
// -log10 of its interpolation weight D * N1+(h .) / c(h .).
#ifndef TOOLS_DICT_BUILDER_TEXT_LANGUAGE_MODEL_H_
#define TOOLS_DICT_BUILDER_TEXT_LANGUAGE_MODEL_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "tools/dict_builder/phrase_table_reader.h"

namespace translating::dict_builder {

constexpr int kMaxLmOrder = 6;

struct TextLmReport {
  uint64_t sentences = 0;
  uint64_t tokens = 0;
  std::vector<uint64_t> ngrams;    // per order
  std::vector<double> discounts;  // per order
};

std::vector<std::string> TokenizeSentence(absl::string_view line);

// A byte-order mark at the start of the text is skipped. False with
// "<name>:<line>: <reason>" for a line that is not UTF-8, or
// "<name>: ..." when the text holds no sentence or the order is not 1-6.
bool EstimateLanguageModel(absl::string_view text, const std::string& name, int order,
                           const std::set<std::string>& target_words,
                           const std::string& target_lang,
                           std::vector<nlp::fixtures::NgramEntry>* entries,
                           TextLmReport* report, std::string* error,
                           const ProgressFn& progress = nullptr);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_TEXT_LANGUAGE_MODEL_H_
