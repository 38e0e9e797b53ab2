/*
 * Pins the edge cases of the EncodingUtils helpers: empty and stray-byte lengths, counts that stop
 * at NUL or a cut character, one U+FFFD per bad byte on decode, and U+FFFD for invalid code points
 * on encode.
 */
#include "util/utf8/internal/encodingutils.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(EncodingUtilsTest, Lengths) {
  EXPECT_EQ(0, EncodingUtils::UTF8FirstCharLength(""));
  EXPECT_EQ(1, EncodingUtils::UTF8FirstCharLength("\x80"));
  EXPECT_EQ(2, EncodingUtils::UTF8FirstCharLength("\xC3\xA9"));
  EXPECT_EQ(4, EncodingUtils::UTF8FirstCharLength("\xF0\x9F\x98\x80"));
  const char* s = "\xE4\xB8\x80x";
  EXPECT_EQ(s + 3, EncodingUtils::NextUTF8Char(s));
  EXPECT_EQ(3, EncodingUtils::UTF8StrLen("\xFF\xC3\xA9z", 4));  // a bad lead counts as one
  // The cut three-byte character at the end stops the count after 'a' and the two-byte character.
  EXPECT_EQ(2, EncodingUtils::UTF8ValidCharCount("a\xC3\xA9\xE4\xB8", 5));
  EXPECT_EQ(1, EncodingUtils::UTF8ValidCharCount("a\0b", 3));
  EXPECT_EQ(2, EncodingUtils::UTF8ValidCharCount("\xEF\xBF\xBDz", 4));
}

TEST(EncodingUtilsTest, DecodeAndEncode) {
  // out starts non-empty to show that DecodeUTF8Buffer clears it first.
  std::vector<char32> out = {7};
  EncodingUtils::DecodeUTF8Buffer("\x41\x80\xE4\xB8", 4, &out);
  EXPECT_EQ((std::vector<char32>{0x41, 0xFFFD, 0xFFFD, 0xFFFD}), out);
  EncodingUtils::DecodeUTF8("\xEF\xBF\xBD\xC3\xA9", &out);
  EXPECT_EQ((std::vector<char32>{0xFFFD, 0xE9}), out);
  char32 cp;
  EXPECT_EQ(2, EncodingUtils::DecodeUTF8Char("\xC3\xA9", &cp));
  EXPECT_EQ(0xE9, cp);
  const char32 cps[] = {0x41, 0xD800, 0x110000, 0x1F600};
  EXPECT_EQ("\x41\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80", EncodingUtils::EncodeUTF8(cps, 4));
  char bytes[4];
  EXPECT_EQ("\xEF\xBF\xBD", std::string(bytes, EncodingUtils::EncodeUTF8Char(0xDFFF, bytes)));
  // -1 is out of range once taken as unsigned, so it becomes U+FFFD like a surrogate.
  EXPECT_EQ("\xEF\xBF\xBD", std::string(bytes, EncodingUtils::EncodeUTF8Char(-1, bytes)));
  EXPECT_EQ("\xC3\xA9", std::string(bytes, EncodingUtils::EncodeUTF8Char(0xE9, bytes)));
}

}  // namespace
