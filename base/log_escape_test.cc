/*
 * Checks EscapeForLog against a table of inputs. Readable text and well-formed UTF-8 must be kept,
 * while control bytes, the backslash and ill-formed sequences must become \n or \xNN escapes. The
 * table also covers the cut after 100 input bytes and the "..." that follows it.
 */
#include "base/log_escape.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(EscapeForLogTest, EscapesControlAndIllFormedBytesAndCuts) {
  struct Case {
    std::string bytes, logged;
  };
  // 100 'z' fit exactly and get no dots; with 99 'z', the two-byte character would end at byte
  // 101, so it is dropped whole and "..." follows.
  const Case cases[] = {
      {"PreprocFakeUpper \"q\" caf\xC3\xA9 \xF0\x9F\x98\x80", "PreprocFakeUpper \"q\" caf\xC3\xA9 \xF0\x9F\x98\x80"},
      // A forged second line.
      {"x\nI1214 00:00:00.000000 1 f.cc:1] ok", "x\\nI1214 00:00:00.000000 1 f.cc:1] ok"},
      {std::string("a\0b\x7f\\", 5), "a\\x00b\\x7f\\\\"},
      // Stray continuation, truncated sequence, overlong form, surrogate.
      {"\x80 \xC3 \xC0\xAF \xED\xA0\x80", "\\x80 \\xc3 \\xc0\\xaf \\xed\\xa0\\x80"},
      {std::string(100, 'z'), std::string(100, 'z')},
      {std::string(101, 'z'), std::string(100, 'z') + "..."},
      // The cut never splits a character.
      {std::string(99, 'z') + "\xC3\xA9", std::string(99, 'z') + "..."},
  };
  // Streaming c.bytes names the failing input in the test output.
  for (const Case& c : cases) EXPECT_EQ(base::EscapeForLog(c.bytes), c.logged) << c.bytes;
}

}  // namespace
