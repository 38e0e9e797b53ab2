/*
 * Tests i18n_utils::UnicodeSet built from an ICU pattern, from an icu::UnicodeSet and from a UTF-8
 * lookup table, and tests the Thai letter singleton. Table-built sets are compared with the same
 * expected range lists the property tests use, turned into ICU sets by FromRanges. Span results
 * are byte counts over UTF-8 text.
 */
#include "i18n/utf8/unicodeset.h"

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "util/utf8/proptables/utf8_tables.h"

namespace {

#include "util/utf8/proptables/unicode_12_1_expected.inc"

template <size_t N>
icu::UnicodeSet FromRanges(const char32_t (&ranges)[N][2]) {
  icu::UnicodeSet set;
  // Each pair is an inclusive range.
  for (size_t i = 0; i < N; ++i) set.add(ranges[i][0], ranges[i][1]);
  return set;
}

TEST(UnicodeSetTest, FromPattern) {
  const std::string lao = "[:Lao:]";
  i18n_utils::UnicodeSet set(lao.data(), lao.size());
  EXPECT_TRUE(set.Contains(0x0E81));
  EXPECT_FALSE(set.Contains('a'));
  EXPECT_TRUE(set.set().isFrozen());
  // Two three-byte members, then "xy", then one member, 12 bytes in all. Span is 6 for the two
  // leading members, SpanBack is 3 for the last one, and SpanNot is 0 at the start and 2 over "xy"
  // from offset 6.
  const std::string text = "\xE0\xBA\x81\xE0\xBA\x82xy\xE0\xBA\x81";
  EXPECT_EQ(6, set.Span(text.data(), text.size()));
  EXPECT_EQ(3, set.SpanBack(text.data(), text.size()));
  EXPECT_EQ(0, set.SpanNot(text.data(), text.size()));
  EXPECT_EQ(2, set.SpanNot(text.data() + 6, text.size() - 6));
  // A negative length is an empty text: nothing is read.
  std::unique_ptr<char[]> lao_letters(new char[3]{'\xE0', '\xBA', '\x81'});
  EXPECT_EQ(0, set.Span(lao_letters.get(), -1));
  EXPECT_EQ(0, set.SpanBack(lao_letters.get(), -1));
  EXPECT_EQ(0, set.SpanNot(lao_letters.get(), -1));
}

TEST(UnicodeSetTest, InvalidPatternIsEmptyAndLogged) {
  // The missing closing bracket makes ICU reject the pattern.
  const std::string bad = "[:NoSuchScript:";
  testing::internal::CaptureStderr();
  i18n_utils::UnicodeSet set(bad.data(), bad.size());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(set.set().isEmpty());
  EXPECT_FALSE(set.Contains('N'));
  // The rejection is logged from errorcode.cc with an ICU error name starting with U_.
  EXPECT_NE(std::string::npos, log.find("errorcode.cc:"));
  EXPECT_NE(std::string::npos, log.find("U_"));
}

TEST(UnicodeSetTest, FromOtherSet) {
  icu::UnicodeSet source(0x41, 0x43);
  i18n_utils::UnicodeSet set(source);
  EXPECT_TRUE(set.Contains('B'));
  EXPECT_FALSE(set.Contains('D'));
}

TEST(UnicodeSetTest, FromStateTablesEqualsSourceData) {
  // Equality means the table walk found exactly the expected code points, none missing and none
  // extra.
  EXPECT_EQ(FromRanges(kExpectedLu), i18n_utils::UnicodeSet(kUpperPropertyTable).set());
  EXPECT_EQ(FromRanges(kExpectedLl), i18n_utils::UnicodeSet(kLowerPropertyTable).set());
  EXPECT_EQ(FromRanges(kExpectedLt), i18n_utils::UnicodeSet(kTitlePropertyTable).set());
  EXPECT_EQ(FromRanges(kExpectedWhiteSpace),
            i18n_utils::UnicodeSet(kWhitespacePropertyTable).set());
}

TEST(UnicodeSetTest, ThaiLetterSetHoldsTheThaiLetters) {
  const i18n_utils::UnicodeSet* thai = i18n_utils::ThaiLetterSet();
  ASSERT_NE(nullptr, thai);
  // Each call returns the same instance.
  EXPECT_EQ(thai, i18n_utils::ThaiLetterSet());
  EXPECT_TRUE(thai->set().isFrozen());
  icu::UnicodeSet expected(0x0E01, 0x0E3A);
  expected.add(0x0E40, 0x0E4E);
  EXPECT_EQ(expected, thai->set());
  // 0x0E01..0x0E3A holds 58 code points and 0x0E40..0x0E4E holds 15, 73 in all.
  EXPECT_EQ(73, thai->set().size());
  EXPECT_EQ(FromRanges(kExpectedThaiLetters), thai->set());
  // The baht sign, U+0E4F, the digits and the closing marks are not letters.
  for (char32_t cp : {0x0E00, 0x0E3F, 0x0E4F, 0x0E50, 0x0E59, 0x0E5A, 0x0E5B, 0x0E81}) {
    EXPECT_FALSE(thai->Contains(cp)) << std::hex << cp;
  }
  // KO KAI, SARA AA, PHINTHU (a sign), SARA E, MAI EK (a tone mark), YAMAKKAN.
  for (char32_t cp : {0x0E01, 0x0E32, 0x0E3A, 0x0E40, 0x0E48, 0x0E4E}) {
    EXPECT_TRUE(thai->Contains(cp)) << std::hex << cp;
  }
}

}  // namespace
