/*
 * Checks the compound model messages and their helpers. It covers default weights and their empty
 * encoding, and repeated entries read in either wire form. It covers how missing required fields
 * and unknown fields affect parsing, and how slash-separated entries split. It also covers word
 * mapping, which lowers case for any language and accepts only one spec.
 */
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/morphology/compound_splitting/compound_splitter_scorer.h"
#include "nlp/morphology/compound_splitting/compound_vocabulary.pb.h"
#include "nlp/morphology/compound_splitting/word_mapper.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TEST(CompoundVocabularyTest, WeightDefaults) {
  CompoundWeights weights;
  EXPECT_FLOAT_EQ(weights.base_cost(), 20.0f);
  EXPECT_FLOAT_EQ(weights.substitution_cost(), 1.0f);
  EXPECT_FLOAT_EQ(weights.weight2(), 0.0f);
  EXPECT_FLOAT_EQ(weights.linking_morpheme_cost(), 0.0f);
  EXPECT_FLOAT_EQ(weights.suffix_cost(), 0.0f);
  // Fields left at their schema defaults are not written, so the untouched message encodes to
  // nothing.
  EXPECT_EQ(weights.SerializeAsString(), "");
  EXPECT_EQ(weights.GetTypeName(), "nlp.CompoundWeights");
}

TEST(CompoundVocabularyTest, UnpackedEntriesAreReadAndWrittenPacked) {
  // language 1, entries 7 and 300 as single varints (tag 16), min 2, max 9.
  const std::string unpacked("\x08\x01\x10\x07\x10\xAC\x02\x18\x02\x20\x09", 11);
  CompoundVocabulary vocab;
  ASSERT_TRUE(vocab.ParseFromString(unpacked));
  EXPECT_THAT(vocab.entries(), ElementsAre(7u, 300u));
  // Either wire form parses to the same values, but the serializer writes the form the schema
  // declares, so the bytes change.
  EXPECT_EQ(vocab.SerializeAsString(),
            std::string("\x08\x01\x12\x03\x07\xAC\x02\x18\x02\x20\x09", 11));
}

TEST(CompoundVocabularyTest, RequiredFieldsAndUnknownFields) {
  CompoundVocabularies model;
  // One vocabulary without max_part_length.
  EXPECT_FALSE(model.ParseFromString(std::string("\x0A\x04\x08\x01\x18\x02", 6)));
  // Field 99 (varint 1) is kept and written after the known fields.
  const std::string with_unknown("\x0A\x09\x98\x06\x01\x08\x01\x18\x02\x20\x09", 11);
  ASSERT_TRUE(model.ParseFromString(with_unknown));
  EXPECT_EQ(model.SerializeAsString(),
            std::string("\x0A\x09\x08\x01\x18\x02\x20\x09\x98\x06\x01", 11));
  EXPECT_FALSE(model.ParseFromString("\x0A\x05\x08"));  // truncated
}

TEST(CompoundVocabularyTest, EntrySplitting) {
  // Without a slash, both halves are the whole text. Otherwise the halves are the text before the
  // first slash and the text up to the next slash, and the rest is dropped.
  EXPECT_THAT(SplitAffixEntry("ab"), Pair("ab", "ab"));
  EXPECT_THAT(SplitAffixEntry("ab/"), Pair("ab", ""));
  EXPECT_THAT(SplitAffixEntry("ab/cd/ef"), Pair("ab", "cd"));
  EXPECT_THAT(SplitAffixEntry("/x"), Pair("", "x"));
  // A substitution entry without a slash gets an empty second half.
  EXPECT_THAT(SplitSubstitutionEntry("en"), Pair("en", ""));
  EXPECT_THAT(SplitSubstitutionEntry("en/e/x"), Pair("en", "e"));
}

TEST(WordMapperTest, LowerCasesForEveryLanguage) {
  WordMapper mapper(WordMapper::kSpec);
  EXPECT_EQ(mapper.Map(5, "Haust\xC3\x9Cr"), "haust\xC3\xBCr");
  EXPECT_EQ(mapper.Map(26, "Haust\xC3\x9Cr"), "haust\xC3\xBCr");
  EXPECT_EQ(mapper.Map(5, ""), "");
  EXPECT_DEATH(WordMapper("ALL/lc=no"),
               "Check failed: s == \"ALL/lc=yes\" \\(ALL/lc=no vs. ALL/lc=yes\\)");
}

}  // namespace
}  // namespace nlp
