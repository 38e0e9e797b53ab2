/*
 * Checks byte-order-mark stripping, the line number and byte column reported for each kind of
 * malformed UTF-8, and both error formats of the named overload.
 */
#include "util/text_input/text_input.h"

#include <string>

#include "gtest/gtest.h"

namespace util {
namespace {

TEST(TextInputTest, SkipsOnlyALeadingByteOrderMark) {
  EXPECT_EQ(SkipByteOrderMark("\xEF\xBB\xBFthe cat"), "the cat");
  EXPECT_EQ(SkipByteOrderMark("the\xEF\xBB\xBF cat"), "the\xEF\xBB\xBF cat");
  // A partial mark is left in place, since only the full three-byte prefix is removed.
  EXPECT_EQ(SkipByteOrderMark("\xEF\xBB"), "\xEF\xBB");
  absl::string_view text = "\xEF\xBB\xBF" "caf\xC3\xA9\n\n\xE2\x82\xAC 5\n";
  int line = 0;
  std::string why;
  ASSERT_TRUE(CheckTextInput(&text, &line, &why)) << why;
  // CheckTextInput writes the stripped view back through text.
  EXPECT_EQ(text, "caf\xC3\xA9\n\n\xE2\x82\xAC 5\n");
}

TEST(TextInputTest, NamesTheFirstBadLineAndByte) {
  const struct {
    const char* text;
    int line;
    const char* why;
  } kCases[] = {
      {"the caf\xE9 is open\n", 1, "byte 0xE9 at byte 8 of the line"},  // Latin-1
      {"ok\n\nok\xC3\n", 3, "byte 0xC3 at byte 3"},                    // cut sequence
      {"a\n\xC0\xAF\n", 2, "byte 0xC0 at byte 1"},                     // overlong '/'
      {"\xED\xA0\x80\n", 1, "byte 0xED"},                              // surrogate
      {"\xF4\x90\x80\x80", 1, "byte 0xF4"},                            // above U+10FFFF
      {"\xEF\xBB\xBF\xFF", 1, "byte 0xFF at byte 1"},                  // after the mark
  };
  for (const auto& c : kCases) {
    absl::string_view text = c.text;
    int line = 0;
    std::string why;
    EXPECT_FALSE(CheckTextInput(&text, &line, &why)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    // Expected reasons are substrings, so a case can check only the byte, or the byte and its
    // column.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_NE(why.find("not valid UTF-8"), std::string::npos) << why;
  }
}

TEST(TextInputTest, NamedErrorsReadFileColonLine) {
  absl::string_view text = "ok\n\xFF\n";
  std::string error;
  EXPECT_FALSE(CheckTextInput(&text, "t.txt", &error));
  EXPECT_EQ(error.rfind("t.txt:2: not valid UTF-8 (byte 0xFF at byte 1", 0), 0u) << error;
  // An empty name switches to the "line N:" prefix; rfind at 0 tests the prefix only.
  EXPECT_FALSE(CheckTextInput(&text, "", &error));
  EXPECT_EQ(error.rfind("line 2: not valid UTF-8", 0), 0u) << error;
}

}  // namespace
}  // namespace util
