/*
 * Checks DecodeCharacterReference against a table of inputs with their expected code points and
 * byte counts. It also feeds it truncated buffers and random buffers sized exactly to their
 * content. Further tests check that the entity table is sorted for binary search and that
 * IsHexDigit matches the ASCII hex classes. The last test checks how StringCaseEqual and
 * StringCaseCompare treat case and NUL.
 */
#include "i18n/icu/helpers/character_reference.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/icu/helpers/html_entity_table.h"
#include "i18n/icu/helpers/string_case.h"

namespace kelpicu {
namespace {

// One input with the expected return value and *consumed; a code_point of -1 means no reference.
struct Case {
  std::string text;
  int32_t code_point;
  int32_t consumed;
};

TEST(DecodeCharacterReferenceTest, Cases) {
  const Case kCases[] = {
      {"&amp;", 0x26, 5},
      {"&amp", 0x26, 4},
      {"&amp x", 0x26, 4},
      {"&hellip", -1, 1},
      {"&hellip;", 0x2026, 8},
      {"&#x41;", 0x41, 6},
      {"&#X41", 0x41, 5},
      {"&#65", 0x41, 4},
      {"&#00065;", 0x41, 8},
      {"&#9", -1, 1},
      {"&#0;", -1, 1},
      {"&#x0;", -1, 1},
      {"&#x;", -1, 1},
      {"&#a;", -1, 1},
      {"&#128;", 0x20AC, 6},
      {"&#129;", 0x20, 6},
      {"&#1;", 0x20, 4},
      {"&#9;", 0x09, 4},
      {"&#x7F;", 0x20, 6},
      {"&#xA0;", 0xA0, 6},
      {"&#x110000;", 0xFFFD, 10},
      {"&#xD800;", 0xFFFD, 8},
      {"&#xFDD0;", 0xFFFD, 8},
      {"&#x1FFFE;", 0xFFFD, 9},
      {"&#x10FFFD;", 0x10FFFD, 10},
      {"&#x80000000;", 0xFFFD, 12},
      {"&#x7FFFFFFF;", 0xFFFD, 12},
      {"&#12345678901", 0xFFFD, 13},
      {"&#123456789;", 0xFFFD, 12},
      {"&#2147483648;", 0xFFFD, 13},
      {"&#1114109;", 0x10FFFD, 10},
      {"&AMP;", 0x26, 5},
      {"&Amp;", -1, 1},
      {"&lt;", 0x3C, 4},
      {"&emdash;", 0x2014, 8},
      {"&eacute", 0xE9, 7},
      {"&thetasym;", 0x3D1, 10},
      {"&abcdefghijklmnop;", -1, 1},
      {"& ", -1, 1},
      {"&", -1, 1},
      {"x&amp;", -1, 0},
      {"", -1, 0},
  };
  for (const Case& c : kCases) {
    // A value DecodeCharacterReference never produces, so a path that leaves consumed unset fails
    // the check.
    int32_t consumed = -7;
    EXPECT_EQ(DecodeCharacterReference(c.text.data(),
                                       static_cast<int32_t>(c.text.size()),
                                       &consumed),
              c.code_point)
        << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST(DecodeCharacterReferenceTest, StopsAtTheGivenLength) {
  // "&#65;" cut before its semicolon, and a name cut short.
  int32_t consumed = 0;
  // A length of 4 hides the ';', so 0x41 comes back with four bytes consumed.
  EXPECT_EQ(DecodeCharacterReference("&#65;", 4, &consumed), 0x41);
  EXPECT_EQ(consumed, 4);
  // Only "&am" is visible, and the expected result is -1 with one byte consumed.
  EXPECT_EQ(DecodeCharacterReference("&amp;", 3, &consumed), -1);
  EXPECT_EQ(consumed, 1);
  // Random bytes drawn from the reference alphabet, each in a buffer of its
  // exact size, so that a read past the end is caught by the sanitizer.
  const char kAlphabet[] = "&#xX0123456789abcdefABCDEF;ampltgquot";
  // The fixed seed makes the 20000 rounds the same on every run.
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    // Sizes run from 0 to 15, so empty buffers are covered too.
    const size_t size = rng() % 16;
    std::vector<char> buffer(size);
    // Subtracting one leaves out the terminating NUL of kAlphabet.
    for (char& b : buffer) b = kAlphabet[rng() % (sizeof(kAlphabet) - 1)];
    // About half the buffers start with '&', so references are decoded often rather than just
    // rejected.
    if (size > 0 && rng() % 2 == 0) buffer[0] = '&';
    const int32_t value =
        DecodeCharacterReference(buffer.data(), size, &consumed);
    ASSERT_LE(consumed, static_cast<int32_t>(size));
    if (value >= 0) {
      // Every accepted reference is '&' plus at least two more bytes.
      ASSERT_GE(consumed, 3);
      ASSERT_LE(value, 0x10FFFF);
    }
  }
}

TEST(HtmlEntityTableTest, SortedByteWise) {
  for (int k = 1; k < kNumHtmlEntities; ++k) {
    // strcmp orders bytes as unsigned char, the same order string_view::compare uses in
    // LookUpEntity.
    EXPECT_LT(std::strcmp(kHtmlEntities[k - 1].name, kHtmlEntities[k].name), 0)
        << kHtmlEntities[k].name;
  }
}

TEST(IsHexDigitTest, Classes) {
  for (int c = 0; c < 256; ++c) {
    const bool want = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                      (c >= 'A' && c <= 'F');
    EXPECT_EQ(IsHexDigit(static_cast<char>(c)), want) << c;
  }
}

TEST(StringCaseTest, ComparesIgnoringAsciiCaseUpToNul) {
  EXPECT_TRUE(StringCaseEqual("Annotate", "ANNOTATE"));
  EXPECT_FALSE(StringCaseEqual("Annotate", "Annotated"));
  // Equal although the bytes after the NUL differ, because comparison ends at the first NUL.
  EXPECT_TRUE(StringCaseEqual(std::string("ab\0x", 4), std::string("AB\0y", 4)));
  EXPECT_LT(StringCaseCompare("abc", "ABD"), 0);
  EXPECT_GT(StringCaseCompare("b", "A"), 0);
}

}  // namespace
}  // namespace kelpicu
