/*
 * Builds and queries one language's compound-splitting knowledge. ValidateCompoundMorphemes and
 * the scorer constructor read the same morpheme lists through SplitSubstitutionEntry and
 * SplitAffixEntry and key them the same way. So a list the validator accepts is one the
 * constructor's InsertOrDie calls also accept. CompoundWordMap keeps the vocabulary as packed
 * 64-bit entries sorted for binary search. The scorer turns lookups into costs through WordCost
 * and LocalCost, and produces alternative forms of a substring through GetCandidates.
 */
#include "nlp/morphology/compound_splitting/compound_splitter_scorer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "util/gtl/map_util.h"
#include "util/hash/string_hash.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace {

// Returned for a form absent from the vocabulary; it is finite, unlike the infinity WordCost
// yields for a stored count of 0.
constexpr double kImpossible = std::numeric_limits<double>::max();

// Orders packed entries by their 40-bit key and, within one key, by descending 24-bit count, so
// the first entry of a key holds its highest count. Lookup's lower_bound relies on this; for one
// key with counts 3 and 500, the 500 entry sorts first.
bool EntryBefore(uint64_t a, uint64_t b) {
  const uint64_t ka = a & kCompoundKeyMask, kb = b & kCompoundKeyMask;
  if (ka != kb) return ka < kb;
  return (a >> 40) > (b >> 40);
}

// Inserts every string of `list` into *set; false on the first duplicate.
template <typename List>
bool InsertAll(const List& list, const char* name, std::set<std::string>* set, std::string* error) {
  // Stops at the first repeat, so *error names only that value; *error is left untouched when
  // every value is new.
  for (const std::string& value : list) {
    if (!set->insert(value).second) {
      *error = absl::StrCat("duplicate value in ", name, ": ", base::EscapeForLog(value));
      return false;
    }
  }
  return true;
}

// Like InsertAll, but only the affix key must be unique: "ab/x" and "ab" both give the key "ab"
// and fail although their replacements differ.
template <typename List>
bool InsertAffixes(const List& list, const char* name, std::map<std::string, std::string>* map,
                   std::string* error) {
  for (const std::string& entry : list) {
    auto [affix, replacement] = SplitAffixEntry(entry);
    if (!map->emplace(affix, replacement).second) {
      *error = absl::StrCat("duplicate key in ", name, ": ", base::EscapeForLog(affix));
      return false;
    }
  }
  return true;
}

}  // namespace

// Only the first two '/'-pieces count: "en/e/x" gives ("en","e"), the same pair as "en/e"; "n"
// gives ("n","") and "en/" gives ("en","").
std::pair<std::string, std::string> SplitSubstitutionEntry(const std::string& entry) {
  std::vector<std::string> pieces = absl::StrSplit(entry, '/');
  return {pieces[0], pieces.size() > 1 ? pieces[1] : std::string()};
}

// Without '/' the entry replaces itself: "ab" gives ("ab","ab"), "abc/X" gives ("abc","X") and
// "ef/" gives ("ef",""). "/never" gives an empty affix, which the FindSeparable methods never
// pick.
std::pair<std::string, std::string> SplitAffixEntry(const std::string& entry) {
  std::vector<std::string> pieces = absl::StrSplit(entry, '/');
  if (pieces.size() == 1) return {entry, entry};
  return {pieces[0], pieces[1]};
}

// Fills a throwaway CompoundMorphemeSets the way the constructor fills its own, so a duplicate the
// constructor would die on is reported here instead. Lists are checked in a fixed order, and the
// first failure wins.
bool ValidateCompoundMorphemes(const CompoundMorphemes& morphemes, std::string* error) {
  CompoundMorphemeSets sets;
  if (!InsertAll(morphemes.linking_morphemes(), "linking_morphemes", &sets.linking_morphemes,
                 error) ||
      !InsertAll(morphemes.head_suffixes(), "head_suffixes", &sets.head_suffixes, error) ||
      !InsertAll(morphemes.stemmer_suffixes(), "stemmer_suffixes", &sets.stemmer_suffixes, error) ||
      !InsertAll(morphemes.stemmer_endings(), "stemmer_endings", &sets.stemmer_endings, error) ||
      !InsertAffixes(morphemes.separable_prefixes(), "separable_prefixes", &sets.separable_prefixes,
                     error) ||
      !InsertAffixes(morphemes.separable_suffixes(), "separable_suffixes", &sets.separable_suffixes,
                     error)) {
    return false;
  }
  // Substitutions must be unique per (morpheme, substitute) pair, so "en/e" and "en/" may coexist
  // while "en/e" and "en/e/x" collide.
  for (const std::string& entry : morphemes.substitutions()) {
    auto [morpheme, substitute] = SplitSubstitutionEntry(entry);
    if (!sets.substitutions[morpheme].insert(substitute).second) {
      *error = absl::StrCat("duplicate value in substitutions: ", base::EscapeForLog(entry));
      return false;
    }
  }
  return true;
}

CompoundWordMap::CompoundWordMap(int32_t language, const WordMapper* word_mapper,
                                 const CompoundVocabulary& vocab)
    : language_(language),
      word_mapper_(word_mapper),
      entries_(vocab.entries().begin(), vocab.entries().end()),
      max_part_length_(vocab.max_part_length()),
      min_part_length_(vocab.min_part_length()) {
  std::sort(entries_.begin(), entries_.end(), EntryBefore);
}

// Maps the word with the language's WordMapper, hashes it with kCompoundVocabularySeed, and keeps
// the low 40 bits as the key.
bool CompoundWordMap::Lookup(const std::string& word, uint32_t* count) const {
  // On an empty vocabulary *count keeps whatever the caller put there.
  if (entries_.empty()) return false;
  const std::string mapped = word_mapper_->Map(language_, word);
  const uint64_t key = Hash64StringWithSeed(mapped, kCompoundVocabularySeed) & kCompoundKeyMask;
  // The comparator looks only at key bits, so lower_bound lands on the first entry of the key,
  // which EntryBefore made the highest count.
  const auto it =
      std::lower_bound(entries_.begin(), entries_.end(), key,
                       [](uint64_t entry, uint64_t k) { return (entry & kCompoundKeyMask) < k; });
  if (it != entries_.end() && (*it & kCompoundKeyMask) == key) {
    *count = static_cast<uint32_t>(*it >> 40);
    return true;
  }
  *count = 0;
  return false;
}

CompoundSplitterScorer::CompoundSplitterScorer(const CompoundVocabulary& vocab,
                                               const WordMapper* word_mapper,
                                               int32_t linking_length_limit)
    : language_(vocab.language()) {
  // Each InsertOrDie ends the process on a duplicate; ValidateCompoundMorphemes finds the same
  // duplicates without dying.
  const CompoundMorphemes& m = vocab.morphemes();
  for (const std::string& s : m.linking_morphemes())
    gtl::InsertOrDie(&morphemes_.linking_morphemes, s);
  for (const std::string& s : m.head_suffixes()) gtl::InsertOrDie(&morphemes_.head_suffixes, s);
  for (const std::string& s : m.substitutions()) {
    auto [morpheme, substitute] = SplitSubstitutionEntry(s);
    gtl::InsertOrDie(&morphemes_.substitutions[morpheme], substitute);
  }
  for (const std::string& s : m.stemmer_suffixes())
    gtl::InsertOrDie(&morphemes_.stemmer_suffixes, s);
  for (const std::string& s : m.stemmer_endings()) gtl::InsertOrDie(&morphemes_.stemmer_endings, s);
  for (const std::string& s : m.separable_prefixes()) {
    auto [affix, replacement] = SplitAffixEntry(s);
    gtl::InsertOrDie(&morphemes_.separable_prefixes, affix, replacement);
  }
  for (const std::string& s : m.separable_suffixes()) {
    auto [affix, replacement] = SplitAffixEntry(s);
    gtl::InsertOrDie(&morphemes_.separable_suffixes, affix, replacement);
  }
  linking_length_limit_ = linking_length_limit;
  // The check runs only after the morpheme sets are filled, so a duplicate morpheme dies first
  // even when word_mapper is null.
  CHECK(word_mapper != nullptr);
  vocabulary_ = std::make_unique<CompoundWordMap>(language_, word_mapper, vocab);
  const CompoundWeights& w = vocab.weights();
  base_cost_ = w.base_cost();
  linking_morpheme_cost_ = w.linking_morpheme_cost();
  suffix_cost_ = w.suffix_cost();
  substitution_cost_ = w.substitution_cost();
  min_part_length_ = vocabulary_->min_part_length();
}

// Besides the listed morphemes, any part of at most linking_length_limit_ UTF-8 characters counts;
// with the default limit 0 that is only the empty string.
bool CompoundSplitterScorer::IsLinkingMorpheme(const std::string& part) const {
  if (morphemes_.linking_morphemes.count(part) != 0) return true;
  return EncodingUtils::UTF8StrLen(part.data(), static_cast<int32_t>(part.size())) <=
         linking_length_limit_;
}

bool CompoundSplitterScorer::IsHeadSuffix(const std::string& form) const {
  return morphemes_.head_suffixes.count(form) != 0;
}

// With base cost 20, count 100 gives 20 - ln 100 ≈ 15.39. A stored count of 0 gives log(0) =
// -infinity and hence +infinity.
double CompoundSplitterScorer::WordCost(const std::string& form) const {
  uint32_t count = 0;
  if (!vocabulary_->Lookup(form, &count)) return kImpossible;
  return base_cost_ - std::log(static_cast<double>(count));
}

double CompoundSplitterScorer::LocalCost(const std::string& form, bool is_middle,
                                         bool is_last) const {
  // The linking cost applies only inside the word, before the vocabulary is consulted; the same
  // form as a last part is costed as a word.
  if (is_middle && IsLinkingMorpheme(form)) return linking_morpheme_cost_;
  double cost = WordCost(form);
  // A last part may also be read as a vocabulary word plus a head suffix, at that word's cost plus
  // suffix_cost_, and the cheapest reading wins. With "one" at count 1, base cost 20, suffix "en"
  // and suffix_cost 2, "oneen" costs 20 - 0 + 2 = 22.
  if (is_last) {
    for (const std::string& suffix : morphemes_.head_suffixes) {
      const std::string stripped =
          absl::EndsWith(form, suffix) ? form.substr(0, form.size() - suffix.size()) : form;
      uint32_t count = 0;
      if (vocabulary_->Lookup(stripped, &count)) {
        cost = std::min(cost, base_cost_ - std::log(static_cast<double>(count)) + suffix_cost_);
      }
    }
  }
  return cost;
}

void CompoundSplitterScorer::GetCandidates(const std::string& substring,
                                           std::vector<CompoundCandidate>* candidates) const {
  // Clearing drops whatever the caller left, and the substring itself is always the first
  // candidate at cost 0.
  candidates->clear();
  candidates->push_back({substring, 0.0});
  for (const std::string& suffix : morphemes_.stemmer_suffixes) {
    VLOG(1) << "stemmer_suffix: " << base::EscapeForLog(suffix);
    // The substring must be strictly longer than the suffix, so stems are never empty. Stemmed
    // forms cost nothing extra but must reach min_part_length_ in bytes, not characters.
    if (substring.size() <= suffix.size() || !absl::EndsWith(substring, suffix)) continue;
    const std::string stem = substring.substr(0, substring.size() - suffix.size());
    VLOG(1) << "  STEM: " << base::EscapeForLog(stem);
    for (const std::string& ending : morphemes_.stemmer_endings) {
      std::string form = stem + ending;
      VLOG(1) << " GEN: " << base::EscapeForLog(form);
      if (form.size() >= static_cast<uint32_t>(min_part_length_)) {
        candidates->push_back({std::move(form), 0.0});
      }
    }
  }
  // Each trailing morpheme is replaced by each of its substitutes at substitution_cost_. A result
  // that is empty or equals the substring is dropped, but no length limit applies, and duplicates
  // of earlier candidates stay.
  for (const auto& [morpheme, substitutes] : morphemes_.substitutions) {
    if (substring.size() <= morpheme.size() || !absl::EndsWith(substring, morpheme)) continue;
    for (const std::string& substitute : substitutes) {
      VLOG(1) << "subst morpheme: " << base::EscapeForLog(morpheme) << "/"
              << base::EscapeForLog(substitute);
      std::string form = substring.substr(0, substring.size() - morpheme.size()) + substitute;
      VLOG(1) << " GEN: " << base::EscapeForLog(form);
      if (!form.empty() && form != substring) {
        candidates->push_back({std::move(form), substitution_cost_});
      }
    }
  }
}

// Only a strictly longer matching affix replaces the result, so the longest byte match wins and an
// empty affix never qualifies. With no match, affix and replacement are empty; for "abcdef" with
// "ab" and "abc/X" the result is ("abc","X").
SeparableAffix CompoundSplitterScorer::FindSeparablePrefix(const std::string& word) const {
  SeparableAffix result;
  for (const auto& [affix, replacement] : morphemes_.separable_prefixes) {
    if (affix.size() > result.affix.size() && absl::StartsWith(word, affix)) {
      result = {affix, replacement};
    }
  }
  return result;
}

SeparableAffix CompoundSplitterScorer::FindSeparableSuffix(const std::string& word) const {
  SeparableAffix result;
  for (const auto& [affix, replacement] : morphemes_.separable_suffixes) {
    if (affix.size() > result.affix.size() && absl::EndsWith(word, affix)) {
      result = {affix, replacement};
    }
  }
  return result;
}

}  // namespace nlp
