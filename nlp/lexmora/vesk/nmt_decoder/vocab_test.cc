/*
 * Checks ParseVocabText and Vocab against small texts: id order, stripping and priors, which
 * entries are copy ids, class look-ups, and the exact error strings and fatal messages.
 */
#include "nlp/lexmora/vesk/nmt_decoder/vocab.h"

#include <cmath>
#include <string>

#include "gtest/gtest.h"

namespace morva_nmt {
namespace {

// Vocab cannot be copied; returning the constructed temporary relies on guaranteed copy elision.
Vocab Make(const std::string& text) { return Vocab(text.data(), text.size()); }

TEST(VocabTest, IdsPriorsAndCopySet) {
  // The last line needs no trailing newline to be an entry.
  const Vocab vocab = Make("<s>\n</s>\n<unk>\na");
  EXPECT_EQ(vocab.size(), 4);
  EXPECT_EQ(vocab.bos_id(), 0);
  EXPECT_EQ(vocab.eos_id(), 1);
  EXPECT_EQ(vocab.unk_id(), 2);
  for (int id = 0; id < 4; ++id) EXPECT_EQ(vocab.prior(id), 0.0f);
  EXPECT_TRUE(vocab.IsCopyId(2));
  EXPECT_FALSE(vocab.IsCopyId(3));
  EXPECT_EQ(vocab.Word(3), "a");
}

// Ids traced: 0 "<s>" -1.5, the blank line skipped, 1 "</s>" with CR stripped, 2 "<unk>" whose
// 1e60 overflows float to infinity, 3 "x_<unk>_y", 4 "_<unk>_", 5 "xx_<unk>_y", 6 "c_<unk>_t", 7
// "w ", 8 "", 9 "dog" with prior inf.
TEST(VocabTest, LinesStripPriorsAndClassEntries) {
  // Blank lines take no id; trailing blanks and CR are stripped; a blank
  // before the TAB stays in the word; a line of blanks is an empty word.
  const Vocab vocab = Make(
      "<s>\t-1.5\n\n</s>\t+2\r\n<unk>\t1e60\nx_<unk>_y \n_<unk>_\nxx_<unk>_y\n"
      "c_<unk>_t\nw \t3\n  \ndog\tinf");
  EXPECT_EQ(vocab.prior(0), -1.5f);
  EXPECT_EQ(vocab.prior(1), 2.0f);
  EXPECT_TRUE(std::isinf(vocab.prior(2)));
  EXPECT_EQ(vocab.Word(3), "x_<unk>_y");
  EXPECT_TRUE(vocab.IsCopyId(3));
  EXPECT_FALSE(vocab.IsCopyId(4));  // seven bytes
  EXPECT_FALSE(vocab.IsCopyId(5));  // bytes 1..7 are "x_<unk>"
  EXPECT_TRUE(vocab.IsCopyId(6));
  EXPECT_EQ(vocab.Word(7), "w ");
  EXPECT_EQ(vocab.Word(8), "");
  EXPECT_EQ(vocab.size(), 10);

  // "cat" is unknown and finds its class "c_<unk>_t" (6); "zebra" tries "z_<unk>_a", which is
  // absent, so it gets 2.
  EXPECT_EQ(vocab.WordsToIds({"cat", "dog", "<unk>", "zebra", "w "}),
            (std::vector<int>{6, 9, 2, 2, 7}));
  // "<unk>" itself goes through its class "<_<unk>_>", absent here.
  EXPECT_EQ(UnkClassWord("a"), "a_<unk>_a");
  // A two-byte character at either end contributes only its first or last byte.
  EXPECT_EQ(UnkClassWord("\xc3\xa9t\xc3\xa9"), "\xc3_<unk>_\xa9");
}

// The empty word is unknown and, having no first byte, is given the unknown id without a class
// look-up.
TEST(VocabTest, EmptyWordLooksUpWithoutClass) {
  const Vocab vocab = Make("<s>\n</s>\n<unk>");
  EXPECT_EQ(vocab.WordsToIds({""}), std::vector<int>{2});
}

TEST(VocabTest, InvalidTextsReportTheFailingCondition) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"<s>\n</s>\n</s>\n<unk>", "-1 == eos_id_"},
      {"<s>\n<s>\n</s>\n<unk>", "-1 == bos_id_"},
      {"<unk>\n<s>\n</s>\n<unk>", "-1 == unk_id_"},
      {"</s>\n<unk>", "-1 != bos_id_"},
      {"<s>\n</s>", "-1 != unk_id_"},
      {"<s>\n<unk>", "-1 != eos_id_"},
      {"<s>\tabc\n</s>\n<unk>", "strings::safe_strtof(item.second, &prior)"},
      {"<s>\t1\t2\n</s>\n<unk>", "strings::safe_strtof(item.second, &prior)"},
  };
  // Each case fails on its first broken condition: a repeated mark at its second line, a prior
  // that is not one float, or a missing mark.
  for (const auto& c : cases) {
    VocabText parsed;
    std::string error;
    EXPECT_FALSE(ParseVocabText(c.text, &parsed, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  EXPECT_DEATH(Make("<s>\n</s>\n</s>\n<unk>"), "Check failed: -1 == eos_id_");
  // The death matcher takes a regular expression, so the parentheses are escaped.
  EXPECT_DEATH(UnkClassWord(""), "Check failed: !w.empty\\(\\)");
}

}  // namespace
}  // namespace morva_nmt
