// CompoundSplitter: splits compound words into their parts, for every
// language of a compound model (nlp::CompoundVocabularies).
//
// Split(word): a word in the language's exception list is not split.
// Otherwise the longest separable prefix and suffix are cut off, the rest
// is lower-cased and covered by the cheapest sequence of parts (a search
// over its characters with parts of at most min(max_part_length, 50)
// characters, costs and candidate forms from the language's
// CompoundSplitterScorer; of equal totals the reading whose last part
// starts earliest wins). Linking morphemes inside the word are dropped or,
// with *attach_linking_morphemes, appended to the part before them, and the
// parts take the case pattern of the word. Returns false for a word the
// model cannot explain (unsupported language, exception, too short, no
// cover); true with no parts for a word that is one part.
//
// SplitText rewrites every blank-separated token of every TAB-separated
// line by its parts (empty tokens, so runs of blanks, are kept).
//
// The constructor ends the process on a model that Validate rejects; a
// model read from a file must pass Validate first. After construction the
// splitter only reads, so any number of threads may use it at once.
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_COMPOUND_SPLITTER_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_COMPOUND_SPLITTER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "absl/hash/hash.h"
#include "nlp/morphology/compound_splitting/compound_splitter_scorer.h"
#include "nlp/morphology/compound_splitting/compound_vocabulary.pb.h"
#include "nlp/morphology/compound_splitting/word_mapper.h"

namespace nlp {

class CompoundSplitter {
 public:
  explicit CompoundSplitter(const CompoundVocabularies& vocabularies);
  CompoundSplitter(const CompoundSplitter&) = delete;
  CompoundSplitter& operator=(const CompoundSplitter&) = delete;

  // Whether the constructor accepts the model (at most one vocabulary per
  // language, morpheme lists without duplicates); *error says why not.
  static bool Validate(const CompoundVocabularies& vocabularies, std::string* error);

  bool IsLanguageSupported(int32_t language) const;
  bool Split(const std::string& word, int32_t language, const bool* attach_linking_morphemes,
             std::vector<std::string>* parts) const;
  bool SplitText(int32_t language, const bool* attach_linking_morphemes, std::string* text) const;

 private:
  std::unordered_map<int32_t, std::unique_ptr<CompoundSplitterScorer>> scorers_;
  std::unordered_set<std::pair<int32_t, uint32_t>, absl::Hash<std::pair<int32_t, uint32_t>>>
      exception_list_;
  std::unique_ptr<WordMapper> word_mapper_;
};

}  // namespace nlp

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_COMPOUND_SPLITTER_H_
