// Builds "SANDOM00" language-model segments: n-grams of words with costs
// (non-negative, lower is better) from a plain list or an ARPA file become
// word ids (ids 0/1 for sentence begin/end, Thumbprint ids otherwise), are
// closed under the affixes the affix map needs, quantized per order and
// stored in a structured approximate map behind a ProdLMMetaData header.
#ifndef NLP_PRODLM_TESTING_LM_BUILDER_H_
#define NLP_PRODLM_TESTING_LM_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/approx_map/testing/structured_map_writer.h"

namespace nlp::fixtures {

struct NgramEntry {
  std::vector<std::string> words;
  float cost = 0;     // -log10 probability for ARPA input
  float backoff = 0;  // cost added when backing off from this history
};

struct IdNgram {
  std::vector<uint32_t> ids;
  float cost = 0;
  float backoff = 0;
};

struct LmBuildOptions {
  int padding_factor = 8;
  int quantizer_bits = 8;
  // Word ids.
  int id_bits = 31;
  bool mask_digits = true;
  StructuredMapOptions map;
};

struct LmBuildReport {
  int max_order = 0;
  uint64_t input_ngrams = 0;
  uint64_t closure_ngrams = 0;    // affixes added so that look-ups reach
  uint64_t id_collisions = 0;     // input n-grams merged by equal ids
  std::vector<float> max_values;  // per order
  StructuredMapStats map;
  uint64_t segment_bytes = 0;
};

// The two text formats. Both skip a byte-order mark at the start and
// refuse a line that is not UTF-8, and both refuse one n-gram given twice
// with different values (the model could keep only one of them). Errors
// read "<name>:<line>: <reason>", or "line <line>: <reason>" when `name`
// is empty.
//
// "w1 w2 ... wn<TAB>cost" per line, the cost finite and >= 0; blank lines
// and lines starting with '#' are skipped.
bool ParseNgramList(absl::string_view text, const std::string& name,
                    std::vector<NgramEntry>* entries, std::string* error);
// The \data\ / \N-grams: / \end\ format; costs are the negated log10
// probabilities, and "-99" probabilities (never predicted) take the largest
// cost of their order. A log10 probability above 0 (a probability above 1)
// or one that is not a number is refused.
bool ParseArpa(absl::string_view text, const std::string& name,
               std::vector<NgramEntry>* entries, std::string* error);
// The same with unnamed input.
bool ParseNgramList(absl::string_view text, std::vector<NgramEntry>* entries,
                    std::string* error);
bool ParseArpa(absl::string_view text, std::vector<NgramEntry>* entries,
               std::string* error);

// Serialized nlp.FingerprintVocabInfoProtocol of the options' word ids.
std::string VocabularyDescription(const LmBuildOptions& options);

bool BuildFromWords(const std::vector<NgramEntry>& entries, const LmBuildOptions& options,
                    std::string* segment, LmBuildReport* report);
bool BuildFromIds(const std::vector<IdNgram>& ngrams, const LmBuildOptions& options,
                  std::string* segment, LmBuildReport* report);

// Quantizer code of `cost` for a per-order maximum and bit count, as the
// model's equal-size-bin quantizers decode them.
uint32_t QuantizeCost(float cost, float max, int bits);

}  // namespace nlp::fixtures

#endif  // NLP_PRODLM_TESTING_LM_BUILDER_H_
