/*
 * Tests UTF8WhitespaceDelimiter both through absl::StrSplit and through direct Find calls. The
 * cases are piece boundaries for ASCII and non-ASCII white space, the exact start and length of
 * each found delimiter, and the handling of ill-formed bytes. A randomized walk checks that
 * repeated Find calls move left to right, each yielding one white-space character or the empty end
 * view, using WhitespaceSpan as an independent check.
 */
#include "nlp/preproc/upp2/utf8_whitespace_delimiter.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/utf8/letter.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Split(absl::string_view text) {
  // StrSplit turns each piece between delimiters into a std::string; pieces before the first and
  // after the last delimiter are kept even when empty.
  return absl::StrSplit(text, UTF8WhitespaceDelimiter());
}

TEST(UTF8WhitespaceDelimiterTest, SplitsAtEveryWhitespaceCharacter) {
  // Two spaces are two delimiters, so an empty piece sits between them; an empty text still gives
  // one empty piece.
  EXPECT_THAT(Split("a  b"), ElementsAre("a", "", "b"));
  EXPECT_THAT(Split("abc"), ElementsAre("abc"));
  EXPECT_THAT(Split(""), ElementsAre(""));
  EXPECT_THAT(Split(" a\tb\n"), ElementsAre("", "a", "b", ""));
  // Non-ASCII white space: NO-BREAK SPACE, IDEOGRAPHIC SPACE, LINE SEPARATOR.
  EXPECT_THAT(Split("\u4E00\u00A0\u4E8C\u3000\u4E09\u2028x"),
              ElementsAre("\u4E00", "\u4E8C", "\u4E09", "x"));
  // ZERO WIDTH SPACE and MONGOLIAN VOWEL SEPARATOR are not white space.
  EXPECT_THAT(Split("a\u200Bb\u180Ec"), ElementsAre("a\u200Bb\u180Ec"));
}

TEST(UTF8WhitespaceDelimiterTest, FindReturnsOneCharacter) {
  const UTF8WhitespaceDelimiter delimiter;
  const absl::string_view text = "ab\u3000\u3000c";
  // Byte offsets: "ab" takes 2 bytes and each IDEOGRAPHIC SPACE 3, so the spaces start at 2 and 5,
  // "c" sits at 8 and the text is 9 bytes; from 8 and from 100 no delimiter is left and the empty
  // view points at the end.
  absl::string_view d = delimiter.Find(text, 0);
  EXPECT_EQ(d.data(), text.data() + 2);
  EXPECT_EQ(d, "\u3000");
  d = delimiter.Find(text, 5);
  EXPECT_EQ(d.data(), text.data() + 5);
  EXPECT_EQ(d, "\u3000");
  d = delimiter.Find(text, 8);
  EXPECT_EQ(d.data(), text.data() + text.size());
  EXPECT_TRUE(d.empty());
  d = delimiter.Find(text, 100);
  EXPECT_EQ(d.data(), text.data() + text.size());
  EXPECT_TRUE(d.empty());
}

TEST(UTF8WhitespaceDelimiterTest, IllFormedBytesAreWordBytes) {
  // The two bytes after "a" end before their character is complete, so they stay in the word and
  // only the real space splits; \xFF likewise stays with "b".
  const std::string text("a\xE3\x80 b\xFF", 6);
  EXPECT_THAT(Split(text),
              ElementsAre(std::string("a\xE3\x80", 3), std::string("b\xFF", 2)));
  const std::string truncated("x\xE3\x80", 3);  // a cut IDEOGRAPHIC SPACE
  EXPECT_THAT(Split(truncated), ElementsAre(truncated));
}

// Every delimiter found in random bytes is one white-space character after
// the search position, inside the text.
TEST(UTF8WhitespaceDelimiterTest, RandomBytesGiveWhitespaceDelimiters) {
  const UTF8WhitespaceDelimiter delimiter;
  const char kBytes[] = {' ', '\t', 'a', '\xC2', '\xA0', '\x85', '\xE3',
                         '\x80', '\x80', '\xE2', '\x81', '\x9F', '\xFF'};
  std::mt19937 rng(11);
  for (int round = 0; round < 5000; ++round) {
    // Sizes run from 0 to 15, so the empty text is covered too.
    const size_t size = rng() % 16;
    std::unique_ptr<char[]> buffer(new char[size]);
    for (size_t k = 0; k < size; ++k) buffer[k] = kBytes[rng() % sizeof(kBytes)];
    const absl::string_view text(buffer.get(), size);
    size_t pos = 0;
    while (true) {
      const absl::string_view d = delimiter.Find(text, pos);
      // A delimiter must start at or after the search position and end inside the text, and
      // WhitespaceSpan must cover all of its bytes.
      ASSERT_GE(d.data(), text.data() + pos);
      ASSERT_LE(d.data() + d.size(), text.data() + text.size());
      if (d.empty()) {
        ASSERT_EQ(d.data(), text.data() + text.size());
        break;
      }
      ASSERT_EQ(WhitespaceSpan(d.data(), static_cast<int32_t>(d.size())),
                static_cast<int32_t>(d.size()));
      // The next search starts right after this delimiter, so the loop ends only when Find returns
      // the empty end view.
      pos = d.data() + d.size() - text.data();
    }
  }
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
