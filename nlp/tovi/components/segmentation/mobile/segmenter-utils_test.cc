/*
 * Tests the segmenter utilities and the model-provider registry. It covers splitting UTF-8 text
 * into one token per character with inclusive byte offsets, refusing malformed text with a log
 * line, recognising space characters, checking token offsets against a sentence's text, and
 * encoding code points. ScopedAndroidLogCapture replaces the log sink while it lives, so a test
 * can count the lines a call logged.
 */
#include "nlp/tovi/components/segmentation/mobile/segmenter-utils.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/segmentation/mobile/model-provider.h"
#include "nlp/tovi/components/segmentation/mobile/testing/crafted-model-provider.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace segmenter {
namespace {

TEST(SegmenterUtilsTest, SplitsCharactersWithInclusiveEnds) {
  Sentence sentence;
  BuildCharSentence("a中\xF0\x9F\x98\x80", &sentence);
  ASSERT_EQ(3, sentence.token_size());
  EXPECT_EQ("a中\xF0\x9F\x98\x80", sentence.text());
  // Offsets are inclusive byte positions in the text: "a" is byte 0 alone, so (0, 0); the
  // three-byte character takes bytes 1 to 3; the four-byte one takes 4 to 7.
  const int expected[][2] = {{0, 0}, {1, 3}, {4, 7}};
  const char* words[] = {"a", "中", "\xF0\x9F\x98\x80"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(words[i], sentence.token(i).word());
    EXPECT_EQ(expected[i][0], sentence.token(i).start());
    EXPECT_EQ(expected[i][1], sentence.token(i).end());
  }
  // A stray continuation byte counts as a one-byte character.
  EXPECT_EQ(2u, SplitUTF8Chars("\x80x").size());
  // Rebuilding replaces earlier tokens.
  BuildCharSentence("", &sentence);
  EXPECT_EQ(0, sentence.token_size());
}

// Three rejected inputs are expected to produce only one "not valid utf8" line: a three-byte
// sequence cut after one byte, then after two, and a text holding a zero byte.
TEST(SegmenterUtilsTest, RejectsTruncatedTextAndZeroBytesWithRateLimitedLog) {
  platform::ScopedAndroidLogCapture capture;
  EXPECT_TRUE(SplitUTF8Chars("ab\xE4").empty());
  EXPECT_TRUE(SplitUTF8Chars("ab\xE4\xB8").empty());
  // The explicit length 3 keeps the zero byte inside the string; built from the literal alone, the
  // string would end before it.
  EXPECT_TRUE(SplitUTF8Chars(std::string("a\0b", 3)).empty());
  EXPECT_EQ(1, capture.CountContaining("Input text not valid utf8"));
  // The line gives the length, never the caller's bytes.
  EXPECT_EQ(std::string::npos, capture.AllText().find("ab"));
}

TEST(SegmenterUtilsTest, SpaceCharacters) {
  for (const char* s : {"\t", "\n", " ", "\xC2\xA0", "\xE3\x80\x80", "\xEE\x97\xA5", "\xE2\x80\x8A",
                        "\xE2\x80\x80", "\xE1\x9A\x80"}) {
    EXPECT_TRUE(IsSpaceChar(s)) << s;
  }
  // "\r", "\v" and "\f" are refused even though they are ASCII whitespace, and the empty string is
  // not a space.
  for (const char* s : {"\r", "x", "\v", "\f", "\xE2\x80\x8B", ""}) EXPECT_FALSE(IsSpaceChar(s)) << s;
}

TEST(SegmenterUtilsTest, TokenOffsetCheck) {
  Sentence sentence;
  // The text is 5 bytes long: "a" at 0, the character at 1..3 and "b" at 4. An offset inside the
  // character (2 or 3 as a start, 1 or 2 as an end), an end at 5 or beyond, a negative start, a
  // start after the end or an empty word all make a token invalid.
  sentence.set_text("a中b");  // bytes: a, E4 B8 AD, b
  struct Case {
    const char* word;
    int start, end;
    bool valid;
  } cases[] = {
      {"a", 0, 0, true},    {"中", 1, 3, true},  {"中b", 1, 4, true}, {"", 0, 0, false},
      {"x", -1, 0, false},  {"x", 2, 1, false},  {"x", 1, 5, false},  {"x", 2, 3, false},
      {"x", 1, 2, false},   {"a中", 0, 3, true},
  };
  for (const Case& c : cases) {
    Token token;
    token.set_word(c.word);
    token.set_start(c.start);
    token.set_end(c.end);
    EXPECT_EQ(c.valid, TokenHasValidOffsets(sentence, token)) << c.start << "," << c.end;
  }
}

TEST(SegmenterUtilsTest, CodepointToUTF8) {
  EXPECT_EQ("A", CodepointToUTF8('A'));
  EXPECT_EQ("\xC2\xA0", CodepointToUTF8(0xA0));
  EXPECT_EQ("\xE4\xB8\xAD", CodepointToUTF8(0x4E2D));
  EXPECT_EQ("\xF0\x9F\x98\x80", CodepointToUTF8(0x1F600));
}

TEST(ModelProviderRegistryTest, FirstRegistrationWins) {
  auto* first = new fixtures::CraftedModelProvider({{"a", true}}, "zh");
  // Once a name is taken, a later registration under it returns false and lookups keep returning
  // the first provider.
  ASSERT_TRUE(RegisterModelProvider("registry-test", first));
  EXPECT_FALSE(RegisterModelProvider("registry-test",
                                     new fixtures::CraftedModelProvider({{"b", true}}, "zh")));
  EXPECT_EQ(first, GetModelProvider("registry-test"));
  EXPECT_EQ(nullptr, GetModelProvider("no-such-provider"));

  TaskContext context;
  // With no provider parameter in the context, the lookup finds nothing.
  EXPECT_EQ(nullptr, GetModelProvider(&context));
  // The context lookup takes the provider's name from this parameter and then resolves it through
  // the same registry.
  context.SetParameter("segmentation-model-provider-#%12", "registry-test");
  EXPECT_EQ(first, GetModelProvider(&context));
  platform::ScopedAndroidLogCapture capture;
  // A null context gives nullptr and one log line rather than a crash.
  EXPECT_EQ(nullptr, GetModelProvider(static_cast<const TaskContext*>(nullptr)));
  EXPECT_EQ(1, capture.CountContaining("context is nullptr"));
}

}  // namespace
}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi
