/*
 * Checks the letter helpers with tables of inputs built from code points by Utf8, each failure
 * printing the C-escaped input. It covers case patterns, character and white-space tests,
 * first-letter and whole-word uppercasing, first-character conversion with its counts, katakana
 * widening and script lookup, including ill-formed and truncated input.
 */
#include "i18n/utf8/letter.h"

#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "unicode/uscript.h"
#include "util/utf8/internal/testing/utf8_test_util.h"
#include "util/utf8/internal/unilib.h"

namespace {

using utf8_testing::Utf8;

TEST(LetterTest, Capitalization) {
  struct Case {
    std::string text;
    int32_t want;
  };
  // U+01C5 is titlecase and counts as upper; U+0394 U+03B5 is Greek upper then lower; "A\xFF" "bc"
  // is split so that \xFF is not parsed together with the following letters as one longer hex
  // escape.
  const std::vector<Case> cases = {
      {"", NO_CASE},
      {"123", NO_CASE},
      {"abc", ALL_LOWER},
      {"ABC", ALL_UPPER},
      {"Abc", FIRST_UPPER},
      {"aBc", MIXED_CASE},
      {"ABc", MIXED_CASE},
      {"AbC", MIXED_CASE},
      {Utf8({0x01C5}) + "a", FIRST_UPPER},
      {"A1b", FIRST_UPPER},
      {"A", ALL_UPPER},
      {"a", ALL_LOWER},
      {Utf8({0x01C5, 0x01C5}), ALL_UPPER},
      {"Ab" + Utf8({0x01C5}), FIRST_UPPER},  // titlecase is not tested after the second
      {Utf8({0x0394, 0x03B5}), FIRST_UPPER},
      {"A\xFF" "bc", FIRST_UPPER},  // ill-formed bytes read as spaces
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, GetCapitalizationFromUTF8String(c.text.data(), c.text.size()))
        << absl::CHexEscape(c.text);
  }
}

TEST(LetterTest, CharacterTests) {
  EXPECT_TRUE(FirstCharIsUpper("\xC3\x89t\xC3\xA9"));
  EXPECT_FALSE(FirstCharIsUpper(""));
  // A truncated two-byte lead does not decode.
  EXPECT_FALSE(FirstCharIsUpper("\xC3"));
  EXPECT_TRUE(FirstCharIsLower("\xC3\xA9"));
  // A leading continuation byte does not decode.
  EXPECT_FALSE(FirstCharIsLower("\x80" "a"));
  EXPECT_TRUE(IsTitleChar("\xC7\x85"));
  // U+0085 and U+3000 are White_Space while U+180E and U+200B are not; -1 is no code point at all.
  EXPECT_TRUE(IsWhitespaceCodepoint(0x85));
  EXPECT_TRUE(IsWhitespaceCodepoint(0x3000));
  EXPECT_TRUE(IsWhitespaceCodepoint(0x20));
  EXPECT_FALSE(IsWhitespaceCodepoint(0x180E));
  EXPECT_FALSE(IsWhitespaceCodepoint(0x200B));
  EXPECT_FALSE(IsWhitespaceCodepoint(-1));
  EXPECT_EQ(2, WhitespaceSpan("\x20\x20\x61", 3));
  EXPECT_EQ(2, WhitespaceSpanNot("\x61\x62\x20\x63", 4));
}

TEST(LetterTest, UppercaseFirstLetter) {
  struct Case {
    std::string in, out;
  };
  // U+00DF has no single-character uppercase and stays; U+01C6 maps to U+01C4, not to titlecase
  // U+01C5; U+0131 maps to ASCII I; U+10428 checks a four-byte letter; a lone \xC3 becomes a
  // space.
  const std::vector<Case> cases = {
      {Utf8({0xDF, 'a'}), Utf8({0xDF, 'a'})},
      {Utf8({0x01C6, 'e'}), Utf8({0x01C4, 'e'})},
      {"abc", "Abc"},
      {"", ""},
      {Utf8({0x0131, 'x'}), "Ix"},
      {Utf8({0x10428, 'x'}), Utf8({0x10400, 'x'})},
      {"\xC3", " "},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    UppercaseFirstLetter(&s);
    EXPECT_EQ(c.out, s) << absl::CHexEscape(c.in);
  }
  // Whole-word uppercasing keeps U+00DF and shortens the two-byte U+0131 to a one-byte I.
  std::string word = "stra" + Utf8({0xDF, 0x0131});
  ToUpperInPlace(&word);
  EXPECT_EQ("STRA" + Utf8({0xDF}) + "I", word);
}

TEST(LetterTest, ConvertFirstCharCase) {
  char out[8];
  int32_t consumed, filled;
  const std::string fw = Utf8({0xFF21, 0xFF22});
  // Lowercasing also folds width, so the three-byte U+FF21 becomes the one-byte a.
  ConvertFirstCharCase(out, fw.data(), fw.size(), sizeof(out), &consumed, &filled, false);
  EXPECT_EQ(3, consumed);
  EXPECT_EQ("a", std::string(out, filled));
  ConvertFirstCharCase(out, "x", 1, 0, &consumed, &filled, true);
  EXPECT_EQ(0, consumed);
  EXPECT_EQ(0, filled);
  // Two bytes of a three-byte character: one byte is consumed and written as one space.
  ConvertFirstCharCase(out, "\xE4\xB8", 2, sizeof(out), &consumed, &filled, true);
  EXPECT_EQ(1, consumed);
  EXPECT_EQ(" ", std::string(out, filled));
  // Too little room: nothing consumed.
  const std::string dotless = Utf8({0x00B5});
  ConvertFirstCharCase(out, dotless.data(), dotless.size(), 1, &consumed, &filled, true);
  EXPECT_EQ(0, consumed);
}

TEST(LetterTest, HalfwidthKatakana) {
  struct Case {
    std::string in, out;
  };
  // A voiced mark combines after U+FF76, U+FF80 and U+FF73 but not after U+FF9C or U+FF66; a
  // semi-voiced mark combines only on the U+FF8A..U+FF8E row; a trailing EF BD is copied as is.
  const std::vector<Case> cases = {
      {Utf8({0xFF76, 0xFF9E}), Utf8({0x30AC})},
      {Utf8({0xFF76}), Utf8({0x30AB})},
      {Utf8({0xFF9C, 0xFF9E}), Utf8({0x30EF, 0x309B})},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {Utf8({0xFF73, 0xFF9E}), Utf8({0x30F4})},
      {Utf8({0xFF8A, 0xFF9F, 0xFF8E, 0xFF9E}), Utf8({0x30D1, 0x30DC})},
      {Utf8({0xFF80, 0xFF9E}), Utf8({0x30C0})},
      {Utf8({0xFF76, 0xFF9F}), Utf8({0x30AB, 0x309C})},
      {Utf8({0xFF66, 0xFF9E}), Utf8({0x30F2, 0x309B})},
      {Utf8({0xFF61, 0xFF62, 0xFF63, 0xFF64, 0xFF65}),
       Utf8({0x3002, 0x300C, 0x300D, 0x3001, 0x30FB})},
      {"a" + Utf8({0xFF71}) + "\xEF\xBD", "a" + Utf8({0x30A2}) + "\xEF\xBD"},
  };
  for (const Case& c : cases) {
    // The output starts non-empty to check that it is cleared first.
    std::string out = "junk";
    HalfwidthKatakanaToFullwidth(c.in.data(), c.in.size(), &out);
    EXPECT_EQ(c.out, out) << absl::CHexEscape(c.in);
  }
}

TEST(LetterTest, ScriptFromICU) {
  EXPECT_EQ(UScript_Latin, GetUnicodeScriptFromICU('a'));
  EXPECT_EQ(UScript_Han, GetUnicodeScriptFromICU(0x4E00));
  EXPECT_EQ(UScript_Lao, GetUnicodeScriptFromICU(0x0E81));
  EXPECT_EQ(UScript_Common, GetUnicodeScriptFromICU(0xD800));
  EXPECT_EQ(UScript_Common, GetUnicodeScriptFromICU(0x110000));
  EXPECT_EQ(UScript_Common, GetUnicodeScriptFromICU(-5));
  // A combining acute accent is Inherited.
  EXPECT_EQ(UScript_Inherited, GetUnicodeScriptFromICU(0x0301));
}

}  // namespace
