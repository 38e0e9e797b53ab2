/*
 * Runs table-driven checks of ParseLeadingBoolValue over letter case, white space, trailing and
 * leading punctuation, and the default value. It then checks trimming with an empty set, a string
 * trimmed away entirely, and NUL bytes in both the string and the set.
 */
#include "util/hash/string_helpers.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(ParseLeadingBoolValueTest, Words) {
  // "true1" is read as one alphanumeric word, so it matches nothing and gives the default. "1,"
  // and "yes!" stop at the punctuation, and "-yes" yields an empty word.
  struct Case {
    const char* text;
    bool default_value;
    bool expected;
  } cases[] = {
      {"  Yes please", false, true}, {"TRUE", false, true},
      {"true1", false, false},       {"true1", true, true},
      {"y", false, true},            {"Y", false, true},
      {"T", false, false},           {"T", true, true},
      {"", true, true},              {"", false, false},
      {"\t\n\v\f\r 0", true, false}, {"N", true, false},
      {"no", true, false},           {"FaLsE", true, false},
      {"1,", false, true},           {"on", false, false},
      {"2", true, true},             {"false-ish", true, false},
      {"yes!", false, true},         {"-yes", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLeadingBoolValue(c.text, c.default_value), c.expected)
        << '"' << c.text << "\" default " << c.default_value;
  }
}

TEST(TrimStringTest, RemovesOnlyListedBytesAtTheEnds) {
  std::string s = "abc  ";
  EXPECT_EQ(TrimStringRight(&s, " "), 2u);
  EXPECT_EQ(s, "abc");

  s = "  abc";
  // An empty set removes nothing.
  EXPECT_EQ(TrimStringLeft(&s, ""), 0u);
  EXPECT_EQ(s, "  abc");

  s = "\t x\t y \t";
  EXPECT_EQ(TrimStringLeft(&s, " \t"), 2u);
  EXPECT_EQ(s, "x\t y \t");
  EXPECT_EQ(TrimStringRight(&s, " \t"), 2u);
  EXPECT_EQ(s, "x\t y");

  s = "xxxx";
  EXPECT_EQ(TrimStringRight(&s, "x"), 4u);
  EXPECT_EQ(s, "");
  // An empty string returns 0.
  EXPECT_EQ(TrimStringLeft(&s, "x"), 0u);

  // Both the string and the set are built with explicit lengths so that their NUL bytes count;
  // both leading bytes are in the set.
  s = std::string("a\0b", 3);
  EXPECT_EQ(TrimStringLeft(&s, std::string("\0a", 2)), 2u);
  EXPECT_EQ(s, "b");
}

}  // namespace
