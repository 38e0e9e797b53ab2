// CompoundSplitterScorer: one language's knowledge for the compound
// splitter, built from one nlp::CompoundVocabulary and immutable after.
//
//   CompoundWordMap   the vocabulary as a sorted array of packed entries
//                     (40-bit key of the mapped word, 24-bit count); Lookup
//                     answers the highest count stored for a word's key.
//   LocalCost         cost of a form as a part: base_cost - ln(count), the
//                     linking-morpheme cost for a linking morpheme inside
//                     the word, and for a last part the cheapest reading
//                     with a head suffix stripped (+ suffix_cost). The
//                     largest finite double means "impossible".
//   GetCandidates     the substring itself, stems with stemmer endings, and
//                     morpheme substitutions (+ substitution_cost).
//   FindSeparable*    the longest separable prefix/suffix of a word.
//
// The morpheme lists become byte-ordered sets and maps. A duplicate entry
// ends the process; models read from files are checked first with
// ValidateCompoundMorphemes. Every operation only reads, so any number of
// threads may use a scorer at once.
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_COMPOUND_SPLITTER_SCORER_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_COMPOUND_SPLITTER_SCORER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "nlp/morphology/compound_splitting/compound_vocabulary.pb.h"
#include "nlp/morphology/compound_splitting/word_mapper.h"

namespace nlp {

// Seed of the vocabulary keys.
inline constexpr uint64_t kCompoundVocabularySeed = 0x2b992ddfa23249d6ull;
inline constexpr uint64_t kCompoundKeyMask = (uint64_t{1} << 40) - 1;

struct CompoundCandidate {
  std::string form;
  double cost;
};

struct SeparableAffix {
  std::string affix;
  std::string replacement;
};

// (morpheme, substitute) of a `substitutions` entry: the pieces before the
// first and second '/' (the substitute empty without '/').
std::pair<std::string, std::string> SplitSubstitutionEntry(const std::string& entry);
// (affix, replacement) of a separable-affix entry: without '/' the entry is
// both; otherwise the first and second pieces.
std::pair<std::string, std::string> SplitAffixEntry(const std::string& entry);

// Whether the scorer can be built from `morphemes` (no list holds a string
// twice, no substitution pair or affix occurs twice); *error says why not.
bool ValidateCompoundMorphemes(const CompoundMorphemes& morphemes, std::string* error);

struct CompoundMorphemeSets {
  std::set<std::string> linking_morphemes;
  std::set<std::string> head_suffixes;
  std::set<std::string> stemmer_suffixes;
  std::set<std::string> stemmer_endings;
  std::map<std::string, std::string> separable_suffixes;
  std::map<std::string, std::string> separable_prefixes;
  std::map<std::string, std::set<std::string>> substitutions;
};

class CompoundWordMap {
 public:
  CompoundWordMap(int32_t language, const WordMapper* word_mapper, const CompoundVocabulary& vocab);

  // True with *count = the word's highest count when its key is stored;
  // false with *count = 0 otherwise (untouched for an empty vocabulary).
  bool Lookup(const std::string& word, uint32_t* count) const;

  int32_t max_part_length() const { return max_part_length_; }
  int32_t min_part_length() const { return min_part_length_; }

 private:
  int32_t language_;
  const WordMapper* word_mapper_;
  std::vector<uint64_t> entries_;
  int32_t max_part_length_;
  int32_t min_part_length_;
};

class CompoundSplitterScorer {
 public:
  CompoundSplitterScorer(const CompoundVocabulary& vocab, const WordMapper* word_mapper,
                         int32_t linking_length_limit = 0);
  CompoundSplitterScorer(const CompoundSplitterScorer&) = delete;
  CompoundSplitterScorer& operator=(const CompoundSplitterScorer&) = delete;

  bool IsLinkingMorpheme(const std::string& part) const;
  bool IsHeadSuffix(const std::string& form) const;
  void GetCandidates(const std::string& substring,
                     std::vector<CompoundCandidate>* candidates) const;
  double LocalCost(const std::string& form, bool is_middle, bool is_last) const;
  SeparableAffix FindSeparablePrefix(const std::string& word) const;
  SeparableAffix FindSeparableSuffix(const std::string& word) const;

  const CompoundWordMap& vocabulary() const { return *vocabulary_; }
  int32_t min_part_length() const { return min_part_length_; }
  int32_t max_part_length() const { return vocabulary_->max_part_length(); }

 private:
  // base_cost_ - ln(count) when the form is a vocabulary word, else the
  // largest finite double.
  double WordCost(const std::string& form) const;

  int32_t language_;
  CompoundMorphemeSets morphemes_;
  std::unique_ptr<CompoundWordMap> vocabulary_;
  double base_cost_;
  double linking_morpheme_cost_;
  double suffix_cost_;
  double substitution_cost_;
  int32_t linking_length_limit_;
  int32_t min_part_length_;
};

}  // namespace nlp

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_COMPOUND_SPLITTER_SCORER_H_
