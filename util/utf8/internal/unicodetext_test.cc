/*
 * Exercises UnicodeText ownership and repair. Empty and valid pointing texts stay unowned, and
 * invalid input is copied and repaired with spaces through both CopyUTF8 and PointToUTF8.
 * push_back moves a pointing text into owned storage, and UTF8Substring dies on reversed
 * iterators.
 */
#include "util/utf8/internal/unicodetext.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

int CountOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // Restarts at p + 1, so overlapping matches are counted too.
  for (size_t p = haystack.find(needle); p != std::string::npos;
       p = haystack.find(needle, p + 1)) {
    ++n;
  }
  return n;
}

std::string Bytes(const UnicodeText& t) { return std::string(t.utf8_data(), t.utf8_length()); }

TEST(UnicodeTextTest, EmptyPointingText) {
  const char buffer[1] = {0};
  // Length 0 is interchange-valid, so the text points at buffer without owning it.
  UnicodeText t = UTF8ToUnicodeText(buffer, 0, false);
  EXPECT_FALSE(t.owned());
  EXPECT_EQ(t.begin(), t.end());
  EXPECT_EQ(0, t.size());
}

TEST(UnicodeTextTest, InvalidInputBecomesSpaces) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"a\xED\xA0\x80" "b", "a b"},  // surrogate: one space
      {"a\xE4\xB8", "a  "},           // truncated tail: a space per byte
      {"\xC2\x85x", " x"},            // U+0085
      {"x\x0By", "x y"},
      {"\xFF\xFE", "  "},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    UnicodeText copied;
    copied.CopyUTF8(c.in.data(), c.in.size());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.out, Bytes(copied));
    // CopyUTF8 logs once per call, however many characters it replaces.
    EXPECT_EQ(1, CountOf(log, "UTF-8 buffer is not interchange-valid."));
    // PointToUTF8's log is not checked, as its warning is rate-limited to once every 600 seconds.
    UnicodeText pointed = UTF8ToUnicodeText(c.in, false);
    EXPECT_TRUE(pointed.owned());
    EXPECT_EQ(c.out, Bytes(pointed));
  }
}

TEST(UnicodeTextTest, PointsAtValidInputWithoutCopying) {
  const std::string s = "h\xC3\xA9llo \xF0\x9F\x98\x80";
  UnicodeText t = UTF8ToUnicodeText(s, false);
  EXPECT_FALSE(t.owned());
  EXPECT_EQ(s.data(), t.utf8_data());
  // Seven code points in ten bytes: one two-byte and one four-byte character.
  EXPECT_EQ(7, t.size());
  std::vector<char32> forward;
  for (UnicodeText::const_iterator it = t.begin(); it != t.end(); ++it) {
    forward.push_back(*it);
  }
  EXPECT_EQ((std::vector<char32>{'h', 0xE9, 'l', 'l', 'o', ' ', 0x1F600}), forward);
  std::vector<char32> backward;
  for (UnicodeText::const_iterator it = t.end(); it != t.begin();) {
    --it;
    backward.push_back(*it);
  }
  EXPECT_EQ((std::vector<char32>{0x1F600, ' ', 'o', 'l', 'l', 0xE9, 'h'}), backward);
  UnicodeText::const_iterator second = ++t.begin();
  UnicodeText::const_iterator sixth = second;
  // Four steps from the second character reach the sixth, ' ', which UTF8Substring leaves out.
  for (int i = 0; i < 4; ++i) ++sixth;
  EXPECT_EQ("\xC3\xA9llo", UnicodeText::UTF8Substring(second, sixth));
}

TEST(UnicodeTextTest, PushBack) {
  const std::string original = "ab";
  UnicodeText t = UTF8ToUnicodeText(original, false);
  testing::internal::CaptureStderr();
  t.push_back(0x09);
  t.push_back(0xE9);
  t.push_back(0x0B);
  t.push_back(0xD800);
  t.push_back(0x1F600);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(t.owned());
  // The first push_back reallocated, so the caller's string is unchanged.
  EXPECT_EQ("ab", original);
  // 0x0B and 0xD800 each become one space; the tab is allowed.
  EXPECT_EQ("ab\t\xC3\xA9  \xF0\x9F\x98\x80", Bytes(t));
  EXPECT_EQ(1, CountOf(log, "Not an interchange-valid Unicode code point: 0xb\n"));
  EXPECT_EQ(1, CountOf(log, "Not an interchange-valid Unicode code point: 0xd800\n"));
  for (int i = 0; i < 1000; ++i) t.push_back('x');
  // 2 original + 5 pushed + 1000; size() counts code points, not bytes.
  EXPECT_EQ(1007, t.size());
}

TEST(UnicodeTextDeathTest, SubstringOfReversedIterators) {
  UnicodeText t = UTF8ToUnicodeText(std::string("abc"));
  EXPECT_DEATH(UnicodeText::UTF8Substring(t.end(), t.begin()),
               "first <= last  Incompatible iterators");
}

}  // namespace
