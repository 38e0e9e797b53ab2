/*
 * Tests the character-class sets, the single-character token tests and the punctuation maps
 * declared in postprocessing_chars.h by their exact set sizes, overlaps and edge-case inputs.
 * Check adapts a std::string to the (pointer, length) form so that embedded bytes such as "\xD9"
 * reach the functions unchanged.
 */
#include "nlp/postproc/legacy/postprocessing_chars.h"

#include <string>

#include "gtest/gtest.h"

namespace nlp {
namespace legacy_postproc {
namespace {

// Passes the exact byte count, so the empty string becomes a zero-length call and no NUL
// terminator is read.
bool Check(bool (*fn)(const char*, int), const std::string& s) {
  return fn(s.data(), static_cast<int>(s.size()));
}

TEST(PostprocessingCharsTest, SetSizesAndSharedMembers) {
  // Exact sizes catch any added or dropped code point. The union sizes are the plain sums, 59 = 23
  // + 36 and 56 = 20 + 36, so no quote code point is also a bracket.
  EXPECT_EQ(PunctuationChars().size(), 242u);
  EXPECT_EQ(DigitChars().size(), 30u);
  EXPECT_EQ(OpeningQuoteChars().size(), 23u);
  EXPECT_EQ(ClosingQuoteChars().size(), 20u);
  EXPECT_EQ(SentenceFinalChars().size(), 39u);
  EXPECT_EQ(OpeningBracketChars().size(), 36u);
  EXPECT_EQ(ClosingBracketChars().size(), 36u);
  EXPECT_EQ(OpeningQuoteOrBracketChars().size(), 59u);
  EXPECT_EQ(ClosingQuoteOrBracketChars().size(), 56u);
  EXPECT_EQ(OpeningPunctuationChars().size(), 61u);
  EXPECT_EQ(ClosingPunctuationChars().size(), 95u);
  int both = 0;
  // Counts code points listed as both opening and closing quotes, such as U+201C and the ASCII
  // double quote checked below.
  for (char32 c : OpeningQuoteChars()) both += ClosingQuoteChars().contains(c);
  EXPECT_EQ(both, 13);
  for (const CodepointSet* set :
       {&OpeningQuoteChars(), &ClosingQuoteChars(), &SentenceFinalChars(),
        &OpeningBracketChars(), &ClosingBracketChars(), &OpeningPunctuationChars(),
        &ClosingPunctuationChars()}) {
    // Every class must be a subset of PunctuationChars; std::hex prints any failing code point in
    // hexadecimal.
    for (char32 c : *set) EXPECT_TRUE(PunctuationChars().contains(c)) << std::hex << c;
  }
}

TEST(PostprocessingCharsTest, TokenTestsNeedExactlyOneCharacter) {
  EXPECT_TRUE(Check(IsOpeningQuoteToken, "'"));
  EXPECT_FALSE(Check(IsOpeningQuoteToken, "''"));
  EXPECT_FALSE(Check(IsOpeningQuoteToken, ""));
  EXPECT_TRUE(Check(IsOpeningQuoteToken, "\u201C"));
  EXPECT_TRUE(Check(IsClosingQuoteToken, "\u201C"));  // U+201C is in both lists
  EXPECT_TRUE(Check(IsOpeningQuoteToken, "\u201E"));
  EXPECT_FALSE(Check(IsClosingQuoteToken, "\u201E"));
  EXPECT_TRUE(Check(IsClosingQuoteToken, "\""));
  EXPECT_TRUE(Check(IsOpeningQuoteToken, "\""));
  // A lone continuation byte decodes as U+FFFD, which is not a digit.
  EXPECT_FALSE(Check(IsDigitToken, "\x80"));
  EXPECT_FALSE(Check(IsDigitToken, "\xD9"));        // truncated lead byte
  EXPECT_TRUE(Check(IsDigitToken, "\u0663"));
  EXPECT_TRUE(Check(IsInvertedMarkToken, "\u00BF"));
  EXPECT_FALSE(Check(IsInvertedMarkToken, "?"));
  // Only the first `length` bytes are read.
  EXPECT_FALSE(IsSentenceFinalToken("\xE3\x80\x82", 2));
  EXPECT_TRUE(IsSentenceFinalToken("\xE3\x80\x82", 3));
}

TEST(PostprocessingCharsTest, NumbersGeorgianAndLowercaseStarts) {
  EXPECT_FALSE(Check(IsNumberToken, ""));
  EXPECT_FALSE(Check(IsNumberToken, "3a"));
  EXPECT_TRUE(Check(IsNumberToken, "2024"));
  EXPECT_TRUE(Check(IsNumberToken, "\u0661\u0662\u0663"));
  // The trailing truncated byte makes the last character U+FFFD, so one bad character fails the
  // whole number.
  EXPECT_FALSE(Check(IsNumberToken, "1\xD9"));

  EXPECT_TRUE(IsGeorgianLetter("\u10D0"));
  EXPECT_FALSE(IsGeorgianLetter(""));
  EXPECT_FALSE(IsGeorgianLetter(nullptr));

  // Leading blanks and the ASCII quote are skipped before the lower-case 'h' is found.
  EXPECT_TRUE(Check(StartsWithLowercase, "  \"hello"));
  EXPECT_FALSE(Check(StartsWithLowercase, "Hello"));
  // Georgian letters are excluded even when they are lower-case.
  EXPECT_FALSE(Check(StartsWithLowercase, "\u10D0\u10D1"));
  // Only blanks and punctuation remain, so no letter is found.
  EXPECT_FALSE(Check(StartsWithLowercase, " ... "));
  EXPECT_FALSE(Check(StartsWithLowercase, ""));
  // The first letter is non-ASCII (U+00E9) and still counts as lower-case.
  EXPECT_TRUE(Check(StartsWithLowercase, "\u00E9t\u00E9"));
}

TEST(PostprocessingCharsTest, PunctuationMaps) {
  EXPECT_EQ(ChinesePunctuationMap().size(), 12u);
  EXPECT_EQ(JapanesePunctuationMap().size(), 13u);
  EXPECT_EQ(ChinesePunctuationMap().at(","), "\uFF0C");
  EXPECT_EQ(JapanesePunctuationMap().at(","), "\u3001");
  EXPECT_EQ(JapanesePunctuationMap().at("\u00B7"), "\u30FB");
  // U+00B7 is in the Japanese map only, so the two maps differ in more than their values.
  EXPECT_EQ(ChinesePunctuationMap().count("\u00B7"), 0u);
  // Keys are whole tokens: "--" is a key of its own, and ",," has no entry even though "," does.
  EXPECT_EQ(ChinesePunctuationMap().at("--"), " - ");
  EXPECT_EQ(ChinesePunctuationMap().count(",,"), 0u);
  EXPECT_EQ(BurmesePunctuationMap().at("."), "\u104B");
  EXPECT_EQ(KhmerPunctuationMap().at("."), "\u17D4");
  EXPECT_EQ(DandaPunctuationMap().at("."), "\u0964");
  // Each accessor returns the same lazily built object on every call.
  EXPECT_EQ(&ChinesePunctuationMap(), &ChinesePunctuationMap());
}

}  // namespace
}  // namespace legacy_postproc
}  // namespace nlp
