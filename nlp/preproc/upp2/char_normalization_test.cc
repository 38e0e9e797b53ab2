/*
 * Checks FillCharMap's entry count and sample targets, NormalizeTokenText's rewrites, its position
 * map, and that ill-formed input keeps every position between -1 and the input size.
 */
#include "nlp/preproc/upp2/char_normalization.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

class CharNormalizationTest : public ::testing::Test {
 protected:
  // Each test gets a freshly filled map. positions_ holds the position map of the latest Normalize
  // call so the tests can inspect it.
  CharNormalizationTest() { FillCharMap(&map_); }
  std::string Normalize(const std::string& text) {
    std::string out;
    NormalizeTokenText(text, map_, &out, &positions_);
    return out;
  }
  CharMap map_;
  std::vector<int32_t> positions_;
};

TEST_F(CharNormalizationTest, MapHasTheTablesEntries) {
  EXPECT_EQ(map_.size(), static_cast<size_t>(kCharMapSize));
  struct Case {
    char32 from, to;
  } cases[] = {{0x0669, '9'},  {0x17E0, '0'}, {0xFF10, '0'}, {0xFF21, 'A'},  {0xFF40, '\''},
               {0xFF5E, '~'},  {0x201C, '"'}, {0xFF5F, ')'}, {0xFF60, '('},  {0x3001, ','},
               {0x2212, '-'},  {0x3002, '.'}, {0xFFE6, 0x20A9}, {0xFE6B, '@'}};
  for (const Case& c : cases) EXPECT_EQ(map_.at(c.from), c.to) << std::hex << c.from;
  // The full-width loop skips U+FF3C, and no other table holds it.
  EXPECT_EQ(map_.count(0xFF3C), 0u);
}

TEST_F(CharNormalizationTest, RewritesLookAlikes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ＡＢＣ１２", "ABC12"},
      {"«x»", "\"x\""},
      {"a\u2002b\u200Bc\u00A0d", "a b c d"},  // en space, zero width space, no-break space
      {"\u1361\u1361", "."},
      {"\u1361", "\u1361"},
      {"\u0561`", "\u0561,"},  // backtick after an Armenian letter
      {"a`", "a`"},
      {"\uFF76\uFF9E", "\u30AC"},
      {"\uFF71\uFF9E", "\u30A2\u309B"},  // no combined form: the mark stays apart
      {"a\tb\x01", "a b "},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalize(c.in), c.out) << c.in;
}

TEST_F(CharNormalizationTest, PositionMapLeadsBackToInputStarts) {
  EXPECT_EQ(Normalize("\uFF76\uFF9E"), "\u30AC");
  EXPECT_EQ(positions_[0], 0);
  // Index 3 is the closing entry after the 3-byte output and points past both 3-byte input
  // characters (6). Index 1 is a continuation byte, hence -1.
  EXPECT_EQ(positions_[3], 6);
  EXPECT_EQ(positions_[1], -1);

  EXPECT_EQ(Normalize("Ａb"), "Ab");
  EXPECT_EQ(positions_[0], 0);
  // 'Ａ' consumes three input bytes but emits one, so 'b' at output 1 maps to input 3 and the
  // closing entry maps to 4.
  EXPECT_EQ(positions_[1], 3);
  EXPECT_EQ(positions_[2], 4);
}

TEST_F(CharNormalizationTest, IllFormedBytesStayInsideTheInput) {
  // The explicit length 7 pins the exact bytes. The trailing F0 9F is a truncated sequence.
  const std::string input("a\xE3\x81\xFFz\xF0\x9F", 7);
  const std::string out = Normalize(input);
  EXPECT_EQ(out, "a\uFFFD\uFFFD\uFFFDz\uFFFD\uFFFD");
  for (int32_t p : positions_) {
    EXPECT_GE(p, -1);
    EXPECT_LE(p, static_cast<int32_t>(input.size()));
  }
  // The closing entry equals the input size because the consumed byte counts of all seven output
  // characters sum to 7.
  EXPECT_EQ(positions_[out.size()], static_cast<int32_t>(input.size()));
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
