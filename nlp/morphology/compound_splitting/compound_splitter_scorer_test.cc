/*
 * Tests the scorer pieces on small vocabularies from MakeCompoundVocabulary, using a WordMapper
 * built from WordMapper::kSpec. It covers the highest-count lookup, part costs, candidate
 * generation and longest affix matching. It also checks that duplicate morphemes are both reported
 * by ValidateCompoundMorphemes and fatal in the constructor.
 */
#include "nlp/morphology/compound_splitting/compound_splitter_scorer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"

namespace nlp {
namespace {

using ::nlp::fixtures::CompoundVocabularyEntry;
using ::nlp::fixtures::MakeCompoundVocabulary;
using ::testing::ElementsAre;

constexpr double kImpossible = std::numeric_limits<double>::max();

std::vector<std::pair<std::string, double>> Candidates(const CompoundSplitterScorer& scorer,
                                                       const std::string& substring) {
  // The stale entry shows that GetCandidates clears its output before filling it.
  std::vector<CompoundCandidate> candidates = {{"stale", 9}};
  scorer.GetCandidates(substring, &candidates);
  std::vector<std::pair<std::string, double>> out;
  for (const auto& c : candidates) out.emplace_back(c.form, c.cost);
  return out;
}

class ScorerTest : public ::testing::Test {
 protected:
  WordMapper mapper_{WordMapper::kSpec};
};

TEST_F(ScorerTest, LookupTakesHighestCountOfAKey) {
  // "Haus" and "haus" map to one key, so looking up "HAUS" sees the higher of their counts, 500.
  CompoundVocabulary vocab = MakeCompoundVocabulary(5, 3, 20, {{"Haus", 3}, {"haus", 500}});
  vocab.add_entries(CompoundVocabularyEntry("tür", 2));
  CompoundSplitterScorer scorer(vocab, &mapper_);
  // 77 marks an untouched value: a failed lookup on a non-empty vocabulary writes 0, while on an
  // empty one it leaves 77.
  uint32_t count = 77;
  EXPECT_TRUE(scorer.vocabulary().Lookup("HAUS", &count));
  EXPECT_EQ(count, 500u);
  EXPECT_TRUE(scorer.vocabulary().Lookup("Tür", &count));
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(scorer.vocabulary().Lookup("hau", &count));
  EXPECT_EQ(count, 0u);
  CompoundSplitterScorer empty(MakeCompoundVocabulary(5, 3, 20, {}), &mapper_);
  count = 77;
  EXPECT_FALSE(empty.vocabulary().Lookup("haus", &count));
  EXPECT_EQ(count, 77u);
}

TEST_F(ScorerTest, LocalCost) {
  CompoundVocabulary vocab =
      MakeCompoundVocabulary(5, 3, 20, {{"one", 1}, {"seven", 7}, {"s", 100}, {"zero", 0}});
  vocab.mutable_weights()->set_linking_morpheme_cost(0.5f);
  vocab.mutable_weights()->set_suffix_cost(2.0f);
  vocab.mutable_morphemes()->add_linking_morphemes("s");
  vocab.mutable_morphemes()->add_head_suffixes("en");
  CompoundSplitterScorer scorer(vocab, &mapper_);
  // Count 1 leaves exactly the base cost 20; "seven" gives 20 - ln 7 ≈ 18.054.
  EXPECT_DOUBLE_EQ(scorer.LocalCost("one", false, false), 20.0);
  EXPECT_NEAR(scorer.LocalCost("seven", false, false), 18.054, 1e-3);
  EXPECT_EQ(scorer.LocalCost("absent", false, false), kImpossible);
  // A stored count of 0 gives infinity, not kImpossible.
  EXPECT_TRUE(std::isinf(scorer.LocalCost("zero", false, false)));
  // A linking morpheme costs its weight only inside the word.
  EXPECT_DOUBLE_EQ(scorer.LocalCost("s", true, false), 0.5);
  EXPECT_NEAR(scorer.LocalCost("s", false, true), 20 - std::log(100.0), 1e-9);
  // A last part may be found after stripping a head suffix.
  EXPECT_DOUBLE_EQ(scorer.LocalCost("oneen", false, true), 22.0);
  // As a non-last part, no head suffix is tried, so "oneen" is unknown.
  EXPECT_EQ(scorer.LocalCost("oneen", false, false), kImpossible);
  // "seven" ends in "en", but "sev" is not in the vocabulary, so the plain word cost stays.
  EXPECT_NEAR(scorer.LocalCost("seven", false, true), 20 - std::log(7.0), 1e-9);
  EXPECT_TRUE(scorer.IsLinkingMorpheme("s"));
  // The empty string qualifies through the default length limit 0, not through the list.
  EXPECT_TRUE(scorer.IsLinkingMorpheme(""));
  EXPECT_FALSE(scorer.IsLinkingMorpheme("x"));
  EXPECT_TRUE(scorer.IsHeadSuffix("en"));
  EXPECT_FALSE(scorer.IsHeadSuffix("e"));
}

TEST_F(ScorerTest, Candidates) {
  CompoundVocabulary vocab = MakeCompoundVocabulary(5, 4, 20, {});
  vocab.mutable_weights()->set_substitution_cost(1.5f);
  CompoundMorphemes* m = vocab.mutable_morphemes();
  m->add_stemmer_suffixes("en");
  m->add_stemmer_endings("");
  m->add_stemmer_endings("e");
  m->add_substitutions("en/e");
  m->add_substitutions("n");
  CompoundSplitterScorer scorer(vocab, &mapper_);
  using C = std::pair<std::string, double>;
  // The stem "lad" is shorter than min_part_length 4; "lade" comes from the
  // stemmer and from both substitutions (duplicates are kept).
  EXPECT_THAT(Candidates(scorer, "laden"),
              ElementsAre(C{"laden", 0.0}, C{"lade", 0.0}, C{"lade", 1.5}, C{"lade", 1.5}));
  // A substring no longer than the suffix has no stems; a substitution form
  // is kept whatever its length.
  EXPECT_THAT(Candidates(scorer, "en"), ElementsAre(C{"en", 0.0}, C{"e", 1.5}));
  // "n" is no longer than the substitution morpheme "n" and shorter than "en", so only the
  // substring itself comes back.
  EXPECT_THAT(Candidates(scorer, "n"), ElementsAre(C{"n", 0.0}));
}

TEST_F(ScorerTest, SeparableAffixesLongestMatchWins) {
  CompoundVocabulary vocab = MakeCompoundVocabulary(5, 3, 20, {});
  CompoundMorphemes* m = vocab.mutable_morphemes();
  m->add_separable_prefixes("ab");
  m->add_separable_prefixes("abc/X");
  // "ef/" has an empty replacement; "/never" has an empty affix and so never matches.
  m->add_separable_suffixes("ef/");
  m->add_separable_suffixes("/never");
  CompoundSplitterScorer scorer(vocab, &mapper_);
  EXPECT_EQ(scorer.FindSeparablePrefix("abcdef").affix, "abc");
  EXPECT_EQ(scorer.FindSeparablePrefix("abcdef").replacement, "X");
  EXPECT_EQ(scorer.FindSeparablePrefix("abd").replacement, "ab");
  // "xab" contains "ab", but not as a prefix.
  EXPECT_EQ(scorer.FindSeparablePrefix("xab").affix, "");
  EXPECT_EQ(scorer.FindSeparableSuffix("ef").affix, "ef");
  EXPECT_EQ(scorer.FindSeparableSuffix("ef").replacement, "");
  EXPECT_EQ(scorer.FindSeparableSuffix("f").affix, "");
}

TEST_F(ScorerTest, DuplicateMorphemes) {
  const auto with = [](auto add) {
    CompoundVocabulary vocab = MakeCompoundVocabulary(5, 3, 20, {});
    add(vocab.mutable_morphemes());
    return vocab;
  };
  const CompoundVocabulary linking = with([](CompoundMorphemes* m) {
    m->add_linking_morphemes("s");
    m->add_linking_morphemes("s");
  });
  const CompoundVocabulary substitution = with([](CompoundMorphemes* m) {
    m->add_substitutions("en/e");
    // "en/e/x" is read as "en/e" and repeats the first entry.
    m->add_substitutions("en/e/x");
  });
  const CompoundVocabulary prefix = with([](CompoundMorphemes* m) {
    m->add_separable_prefixes("ab/x");
    m->add_separable_prefixes("ab");
  });
  const CompoundVocabulary fine = with([](CompoundMorphemes* m) {
    // The substitutes differ, and a string may sit in two different lists, so this model passes.
    m->add_substitutions("en/e");
    m->add_substitutions("en/");
    m->add_linking_morphemes("s");
    m->add_head_suffixes("s");
  });
  std::string error;
  EXPECT_FALSE(ValidateCompoundMorphemes(linking.morphemes(), &error));
  EXPECT_EQ(error, "duplicate value in linking_morphemes: s");
  EXPECT_FALSE(ValidateCompoundMorphemes(substitution.morphemes(), &error));
  EXPECT_FALSE(ValidateCompoundMorphemes(prefix.morphemes(), &error));
  EXPECT_EQ(error, "duplicate key in separable_prefixes: ab");
  EXPECT_TRUE(ValidateCompoundMorphemes(fine.morphemes(), &error));
  EXPECT_DEATH(CompoundSplitterScorer(linking, &mapper_),
               "InsertIfNotPresent\\(m, value\\) duplicate value: s");
  EXPECT_DEATH(CompoundSplitterScorer(substitution, &mapper_), "duplicate value: e");
  EXPECT_DEATH(CompoundSplitterScorer(prefix, &mapper_), "duplicate key: ab");
  // With valid morphemes, the null WordMapper reaches the constructor's CHECK.
  EXPECT_DEATH(CompoundSplitterScorer(fine, nullptr), "word_mapper != nullptr");
}

}  // namespace
}  // namespace nlp
