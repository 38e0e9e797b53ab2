// Every reader of the builder's text inputs skips a byte-order mark at the
// start (it is no part of the first word or phrase) and names FILE:LINE of
// bytes that are not UTF-8.
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "tools/dict_builder/compound_model.h"
#include "tools/dict_builder/phrase_table_reader.h"

namespace translating::dict_builder {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr char kMark[] = "\xEF\xBB\xBF";

TEST(TextInputsTest, ByteOrderMarkIsSkipped) {
  CharacterSet chars;
  std::vector<PhrasePair> pairs;
  std::string error;
  ASSERT_TRUE(ReadPhraseTable(std::string(kMark) + "haus\thouse\t0.5\n", "t.tsv",
                              LowerCaseWords("de"), &chars, &pairs, &error))
      << error;
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_THAT(pairs[0].source, ElementsAre("haus"));
  EXPECT_EQ(pairs[0].line, 1);

  std::vector<std::string> words;
  ASSERT_TRUE(ReadCompoundWords(std::string(kMark) + "hund\nhaus\n", "w.txt", &words, &error));
  EXPECT_THAT(words, ElementsAre("hund", "haus"));
  EXPECT_THAT(OneWordSourcePhrases(std::string(kMark) + "haus\thouse\t0.5\n"),
              ElementsAre("haus"));

  std::vector<nlp::fixtures::NgramEntry> entries;
  ASSERT_TRUE(nlp::fixtures::ParseArpa(
      std::string(kMark) + "\\data\\\nngram 1=1\n\\1-grams:\n-1\tthe\n\\end\\\n", "lm.arpa",
      &entries, &error))
      << error;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_THAT(entries[0].words, ElementsAre("the"));
}

TEST(TextInputsTest, BadBytesNameFileAndLine) {
  CharacterSet chars;
  std::vector<PhrasePair> pairs;
  std::string error;
  EXPECT_FALSE(ReadPhraseTable("haus\thouse\t0.5\nk\xE4se\tcheese\t1\n", "t.tsv",
                               LowerCaseWords("de"), &chars, &pairs, &error));
  EXPECT_THAT(error, StartsWith("t.tsv:2: not valid UTF-8 (byte 0xE4 at byte 2"));
  std::vector<std::string> words;
  EXPECT_FALSE(ReadCompoundWords("hund\n\nk\xE4se\n", "w.txt", &words, &error));
  EXPECT_THAT(error, StartsWith("w.txt:3: not valid UTF-8"));
  std::vector<nlp::fixtures::NgramEntry> entries;
  EXPECT_FALSE(nlp::fixtures::ParseNgramList("the\t1\nk\xE4se\t2\n", "n.lst", &entries, &error));
  EXPECT_THAT(error, StartsWith("n.lst:2: not valid UTF-8"));
}

// A pair given again with the same probability is one pair; with another
// it is refused (the build would otherwise keep one of them silently).
TEST(TextInputsTest, RepeatedPhrasePairs) {
  CharacterSet chars;
  std::vector<PhrasePair> pairs;
  std::string error;
  EXPECT_TRUE(ReadPhraseTable("eau\twater\t0.5\neau\ttea\t0.2\neau\twater\t0.50\n", "t.tsv",
                              LowerCaseWords("fr"), &chars, &pairs, &error))
      << error;
  EXPECT_FALSE(ReadPhraseTable("eau\twater\t1\n# comment\neau\twater\t0.5\n", "t.tsv",
                               LowerCaseWords("fr"), &chars, &pairs, &error));
  EXPECT_EQ(error,
            "t.tsv:3: phrase pair \"eau\" -> \"water\" again with another probability than at "
            "line 1 (give each pair once)");
}

}  // namespace
}  // namespace translating::dict_builder
