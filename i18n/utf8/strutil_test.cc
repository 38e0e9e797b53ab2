/*
 * Tests where ByUTF8CharLength cuts, both directly and through absl::StrSplit, and that a zero
 * length dies on its check.
 */
#include "i18n/utf8/strutil.h"

#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "gtest/gtest.h"

namespace {

size_t FindPos(int32_t n, absl::string_view text, size_t pos) {
  return ByUTF8CharLength(n).Find(text, pos).data() - text.data();
}

TEST(ByUTF8CharLengthTest, Find) {
  EXPECT_EQ(1u, FindPos(1, "a\xC3\xA9", 0));
  EXPECT_EQ(2u, FindPos(1, "\xC3\xA9", 0));
  EXPECT_EQ(3u, FindPos(2, "a\xC3\xA9z", 0));
  EXPECT_EQ(2u, FindPos(3, "ab", 7));  // from beyond the end: the end
  // Malformed sequences count as their maximal well-formed prefix.
  EXPECT_EQ(2u, FindPos(1, "\xE4\xB8z", 0));
  // An overlong E0 80, a value past U+10FFFF from F4 90 and a surrogate from ED A0 each stop after
  // the lead byte.
  EXPECT_EQ(1u, FindPos(1, "\xE0\x80\x80", 0));
  // A valid prefix cut short by z counts as one three-byte step.
  EXPECT_EQ(3u, FindPos(1, "\xF0\x9F\x98z", 0));
  EXPECT_EQ(1u, FindPos(1, "\xF4\x90\x80\x80", 0));
  EXPECT_EQ(1u, FindPos(1, "\xED\xA0\x80", 0));
}

TEST(ByUTF8CharLengthTest, SplitsIntoCharacterRuns) {
  std::vector<std::string> parts =
      absl::StrSplit("\xC3\xA9t\xC3\xA9\xE4\xB8\x80xy", ByUTF8CharLength(2));
  // Two characters per piece: U+00E9 t, then U+00E9 U+4E00, then x y.
  EXPECT_EQ((std::vector<std::string>{"\xC3\xA9t", "\xC3\xA9\xE4\xB8\x80", "xy"}), parts);
}

TEST(ByUTF8CharLengthDeathTest, NonPositiveLength) {
  EXPECT_DEATH(ByUTF8CharLength(0), "0 < length");
}

}  // namespace
