/*
 * Tests CompoundSplitter end to end on a toy model. It covers case patterns, linking morphemes,
 * tie breaking, the minimum length, exceptions, unsupported languages and separable affixes. It
 * also covers the 50-character part cap, SplitText's handling of blanks and tabs, and Validate
 * rejecting what the constructor would die on. Split always starts from a stale or reused parts
 * vector, so each expectation also checks that the old contents are replaced.
 */
#include "nlp/morphology/compound_splitting/compound_splitter.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"

namespace nlp {
namespace {

using ::nlp::fixtures::MakeCompoundVocabulary;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr int32_t kGerman = 5;
constexpr int32_t kDutch = 2;

// Keeps vocabularies in the given order, including repeated languages, so Validate can see the
// duplicates.
CompoundVocabularies Model(const std::vector<CompoundVocabulary>& vocabularies) {
  CompoundVocabularies model;
  for (const auto& v : vocabularies) *model.add_vocabulary() = v;
  return model;
}

// haus, tür, arbeit, amt; linking s; exceptions: Haustür is not one in the
// default model.
CompoundVocabulary Toy(const std::vector<std::string>& exceptions = {}) {
  // Every word counts 100, so all two-part readings cost the same; "ab"+"cdef" and "abcd"+"ef"
  // exercise the tie rule.
  CompoundVocabulary vocab = MakeCompoundVocabulary(kGerman, 3, 20,
                                                    {{"haus", 100},
                                                     {"t\xC3\xBCr", 100},
                                                     {"arbeit", 100},
                                                     {"amt", 100},
                                                     {"ab", 100},
                                                     {"cdef", 100},
                                                     {"abcd", 100},
                                                     {"ef", 100},
                                                     {"1234", 100},
                                                     {"5678", 100}},
                                                    exceptions);
  vocab.mutable_morphemes()->add_linking_morphemes("s");
  vocab.mutable_morphemes()->add_head_suffixes("er");
  return vocab;
}

struct SplitCase {
  std::string word;
  bool attach;
  bool result;
  std::vector<std::string> parts;
};

TEST(CompoundSplitterTest, SplitCases) {
  CompoundSplitter splitter(Model({Toy()}));
  const SplitCase cases[] = {
      {"haust\xC3\xBCr", false, true, {"haus", "t\xC3\xBCr"}},
      {"Haust\xC3\xBCr", false, true, {"Haus", "T\xC3\xBCr"}},
      {"HAUST\xC3\x9CR", false, true, {"HAUS", "T\xC3\x9CR"}},
      {"hausT\xC3\xBCr", false, true, {"haus", "t\xC3\xBCr"}},  // mixed, lower first
      {"HausT\xC3\xBCr", false, true, {"Haus", "T\xC3\xBCr"}},  // mixed, upper first
      {"12345678", false, true, {"1234", "5678"}},              // no cased letter
      // Linking morphemes inside the word: dropped, or attached.
      {"arbeitsamt", false, true, {"arbeit", "amt"}},
      {"arbeitsamt", true, true, {"arbeits", "amt"}},
      // Two linking morphemes in a row are impossible.
      {"arbeitssamt", false, false, {}},
      // A head suffix never follows a linking morpheme.
      {"arbeitser", false, false, {}},
      // Equal totals: the reading whose last part starts earlier wins.
      {"abcdef", false, true, {"ab", "cdef"}},
      // One part: explained, not split. Too short: 5 < 2 * 3 characters.
      {"arbeit", false, true, {}},
      {"hausx", false, false, {}},
      {"hausxyz", false, false, {}},
  };
  for (const SplitCase& c : cases) {
    // Seeded with a stale part to show that Split replaces the vector's contents, also on failure.
    std::vector<std::string> parts = {"stale"};
    EXPECT_EQ(splitter.Split(c.word, kGerman, &c.attach, &parts), c.result) << c.word;
    EXPECT_THAT(parts, ElementsAreArray(c.parts)) << c.word;
  }
}

TEST(CompoundSplitterTest, ExceptionsAndLanguages) {
  // The exception is written in upper case yet blocks the lower-case word, so exception matching
  // here does not depend on case.
  CompoundSplitter splitter(Model({Toy({"HAUST\xC3\x9CR"})}));
  std::vector<std::string> parts;
  const bool attach = false;
  EXPECT_FALSE(splitter.Split("haust\xC3\xBCr", kGerman, &attach, &parts));
  EXPECT_THAT(parts, IsEmpty());
  EXPECT_TRUE(splitter.Split("arbeitsamt", kGerman, &attach, &parts));
  EXPECT_TRUE(splitter.IsLanguageSupported(kGerman));
  EXPECT_FALSE(splitter.IsLanguageSupported(kDutch));
  // The unsupported language fails and empties parts, which held "arbeit", "amt" from the call
  // before.
  EXPECT_FALSE(splitter.Split("arbeitsamt", kDutch, &attach, &parts));
  EXPECT_THAT(parts, IsEmpty());
  std::string text = "arbeitsamt";
  EXPECT_FALSE(splitter.SplitText(kDutch, &attach, &text));
  EXPECT_EQ(text, "arbeitsamt");
}

TEST(CompoundSplitterTest, SeparableAffixesAndShortWords) {
  CompoundVocabulary vocab = Toy();
  vocab.mutable_morphemes()->add_separable_prefixes("ge/GE");
  vocab.mutable_morphemes()->add_separable_suffixes("zu/");
  CompoundSplitter splitter(Model({vocab}));
  const bool attach = false;
  std::vector<std::string> parts;
  // Rest not coverable: the replacement and the lower-cased rest, as they
  // are. Affixes are matched before lower-casing.
  EXPECT_TRUE(splitter.Split("geQuXy", kGerman, &attach, &parts));
  EXPECT_THAT(parts, ElementsAre("GE", "quxy"));
  // "Ge" does not match the lower-case prefix "ge", and the whole word has no cover.
  EXPECT_FALSE(splitter.Split("GeQuXy", kGerman, &attach, &parts));
  // A short word with an affix is still searched; an empty replacement
  // leaves no part.
  EXPECT_TRUE(splitter.Split("amtzu", kGerman, &attach, &parts));
  EXPECT_THAT(parts, ElementsAre("amt"));
  // The all-lower-case word passes its case pattern to every part, turning the replacement "GE"
  // into "ge".
  EXPECT_TRUE(splitter.Split("gehaustürzu", kGerman, &attach, &parts));
  EXPECT_THAT(parts, ElementsAre("ge", "haus", "tür"));
  // With nothing left after the prefix, only the replacement is returned.
  EXPECT_TRUE(splitter.Split("ge", kGerman, &attach, &parts));
  EXPECT_THAT(parts, ElementsAre("GE"));
}

TEST(CompoundSplitterTest, PartsCoverAtMostFiftyCharacters) {
  // 50 'a' fits the cap and is one part, while 51 'b' is in the vocabulary but longer than any
  // part may be.
  const std::string fifty(50, 'a');
  const std::string fifty_one(51, 'b');
  CompoundVocabulary vocab =
      MakeCompoundVocabulary(kGerman, 3, 100, {{fifty, 5}, {fifty_one, 5}, {"haus", 5}});
  CompoundSplitter splitter(Model({vocab}));
  const bool attach = false;
  std::vector<std::string> parts;
  EXPECT_TRUE(splitter.Split(fifty, kGerman, &attach, &parts));
  EXPECT_THAT(parts, IsEmpty());
  EXPECT_FALSE(splitter.Split(fifty_one, kGerman, &attach, &parts));
  EXPECT_TRUE(splitter.Split("haus" + fifty, kGerman, &attach, &parts));
  EXPECT_THAT(parts, ElementsAre("haus", fifty));
}

TEST(CompoundSplitterTest, SplitTextKeepsBlanksAndTabs) {
  CompoundSplitter splitter(Model({Toy()}));
  const bool attach = true;
  // The two blanks leave an empty token that is kept, the tab separates lines, and "x" cannot be
  // split and stays.
  std::string text = "Haust\xC3\xBCr  arbeit\tArbeitsamt x";
  EXPECT_TRUE(splitter.SplitText(kGerman, &attach, &text));
  EXPECT_EQ(text, "Haus T\xC3\xBCr  arbeit\tArbeits Amt x");
  text = "arbeit haus";
  // Each token is a single part, so nothing changes and SplitText returns false.
  EXPECT_FALSE(splitter.SplitText(kGerman, &attach, &text));
  EXPECT_EQ(text, "arbeit haus");
}

TEST(CompoundSplitterTest, ValidateRejectsWhatConstructionCannotBuild) {
  std::string error;
  EXPECT_TRUE(CompoundSplitter::Validate(Model({Toy()}), &error));
  const CompoundVocabularies twice = Model({Toy(), Toy()});
  EXPECT_FALSE(CompoundSplitter::Validate(twice, &error));
  EXPECT_EQ(error, "two compound vocabularies for language 5");
  // The constructor does not call Validate; it dies on its CHECK when a second scorer for language
  // 5 is inserted.
  EXPECT_DEATH(CompoundSplitter{twice},
               "Check failed: scorers_ \\.emplace\\(language, "
               "absl::make_unique<CompoundSplitterScorer>\\( "
               "vocab, word_mapper_\\.get\\(\\)\\)\\) "
               "\\.second");
  CompoundVocabulary duplicate = Toy();
  duplicate.mutable_morphemes()->add_head_suffixes("er");
  // Validate prefixes morpheme errors with the language.
  EXPECT_FALSE(CompoundSplitter::Validate(Model({duplicate}), &error));
  EXPECT_EQ(error, "compound vocabulary for language 5: duplicate value in head_suffixes: er");
}

}  // namespace
}  // namespace nlp
