/*
 * Checks the UTF-8 state-table properties for the Lu, Ll, Lt and White_Space sets against expected
 * range lists. Every code point goes through each lookup and span entry point. Span and SpanNot
 * are compared with a decoding reference walk on random mixes of valid and ill-formed pieces. Edge
 * cases and the UnicodeText iterator forms are tested last. AllProperties builds each property's
 * membership bitmap from its range list once, and every test reads that shared list.
 */
#include "i18n/utf8/unicodeprop.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "util/utf8/internal/testing/utf8_test_util.h"
#include "util/utf8/internal/unilib.h"

namespace {

#include "util/utf8/proptables/unicode_12_1_expected.inc"

using utf8_testing::Utf8;

template <size_t N>
std::vector<bool> Members(const char32_t (&ranges)[N][2]) {
  // 0x110000 slots cover U+0000..U+10FFFF, so any range end up to 0x10FFFF indexes in bounds.
  std::vector<bool> m(0x110000, false);
  for (size_t i = 0; i < N; ++i) {
    for (char32_t c = ranges[i][0]; c <= ranges[i][1]; ++c) m[c] = true;
  }
  return m;
}

// Ties a printable name, the state-table lookup under test and its expected bitmap together.
struct Property {
  const char* name;
  const UTF8StateTableProperty* property;
  std::vector<bool> members;
};

const std::vector<Property>& AllProperties() {
  // Built on the first call and never freed, so the reference stays valid during static
  // destruction. The order here fixes the order of `want` in MemberCounts.
  static const std::vector<Property>* const props = new std::vector<Property>{
      {"Lu", UpperProperty::Get(), Members(kExpectedLu)},
      {"Ll", LowerProperty::Get(), Members(kExpectedLl)},
      {"Lt", TitleProperty::Get(), Members(kExpectedLt)},
      {"White_Space", WhitespaceProperty::Get(), Members(kExpectedWhiteSpace)}};
  return *props;
}

TEST(UTF8StateTablePropertyTest, MemberCounts) {
  // Expected member counts in AllProperties order: Lu, Ll, Lt, White_Space.
  const int want[] = {1788, 2151, 31, 25};
  const std::vector<Property>& props = AllProperties();
  for (size_t k = 0; k < props.size(); ++k) {
    int n = 0;
    for (bool b : props[k].members) n += b;
    EXPECT_EQ(want[k], n) << props[k].name;
  }
}

// Every code point through every table against the source data.
TEST(UTF8StateTablePropertyTest, EveryCodePoint) {
  for (const Property& p : AllProperties()) {
    int mismatches = 0;
    for (char32 cp = 0; cp <= 0x10FFFF; ++cp) {
      // Surrogates have no UTF-8 encoding; the loop at the end of this test checks them
      // separately.
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const bool want = p.members[cp];
      const std::string s = Utf8({cp});
      // Two copies plus a 0x01 byte. Span must stop after both copies (2n bytes) for a member. For
      // a non-member, SpanNot covers the whole string unless U+0001 itself is a member, which
      // leaves it one byte short: for 'a' under Lu, "aa\x01" gives 3.
      const std::string padded = s + s + "\x01";
      const int32_t n = s.size();
      // All six entry points must agree with the bitmap; SpanBack on a single copy counts n bytes
      // back from the end for a member.
      bool ok = p.property->Contains(cp) == want &&
                p.property->ContainsUTF8Char(s.data(), n) == want &&
                p.property->ContainsUTF8Char(s.c_str()) == want &&
                p.property->Span(padded.data(), padded.size()) == (want ? 2 * n : 0) &&
                p.property->SpanBack(s.data(), n) == (want ? n : 0) &&
                p.property->SpanNot(padded.data(), padded.size()) ==
                    (want ? 0 : static_cast<int32_t>(padded.size()) -
                                    (p.property->Contains(1) ? 1 : 0));
      // Only the first nine mismatches per property are printed; the full count is still checked
      // below.
      if (!ok && ++mismatches < 10) ADD_FAILURE() << p.name << " U+" << std::hex << cp;
    }
    EXPECT_EQ(0, mismatches) << p.name;
    // Values just outside the valid range and the two surrogate ends must all be non-members.
    for (char32 cp : {-1, 0xD800, 0xDFFF, 0x110000}) {
      EXPECT_FALSE(p.property->Contains(cp)) << p.name << " " << cp;
    }
  }
}

// Reference spans: walk well-formed characters while (not) members; the
// state-table scans stop at an ill-formed byte either way.
int32_t RefSpan(const UnicodeProperty& p, const std::string& s, bool members) {
  // Byte offset where the run ends; it always falls on a character boundary.
  int32_t pos = 0;
  while (pos < static_cast<int32_t>(s.size())) {
    char32 cp;
    int32_t n;
    // Stops at bytes that do not decode or that decode to a non-code-point, for members and
    // non-members alike.
    if (!DecodesValidRune(s.data() + pos, s.size() - pos, &cp, &n) ||
        !UniLib::IsValidCodepoint(cp)) {
      break;
    }
    // `members` true models Span, false models SpanNot.
    if (p.Contains(cp) != members) break;
    pos += n;
  }
  return pos;
}

TEST(UTF8StateTablePropertyTest, SpansOnRandomText) {
  // A fixed seed keeps any failing string reproducible.
  std::mt19937 rng(4242);
  // Well-formed pieces of one to four bytes, in and out of each set, mixed with ill-formed ones
  // (lone continuation, truncated sequences) and a NUL byte.
  const std::vector<std::string> pieces = {
      "A", "Z", "a", "z", " ", "\t", "1", ".", Utf8({0xC9}), Utf8({0xE9}), Utf8({0x01C5}),
      Utf8({0x0391}), Utf8({0x03B1}), Utf8({0x3000}), Utf8({0x2028}), Utf8({0x10400}),
      Utf8({0x10428}), Utf8({0x4E00}), "\x80", "\xC3", "\xE4\xB8", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xC0\xAF", std::string("\0", 1),
      // Runs long enough for the scans' 8-byte fast test.
      "ABCDEFGHIJKL", "abcdefghijkl", "          ", "HelloWorld1234"};
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    // Zero to nineteen pieces, so empty strings are tried too.
    const int k = rng() % 20;
    for (int i = 0; i < k; ++i) s += pieces[rng() % pieces.size()];
    for (const Property& p : AllProperties()) {
      ASSERT_EQ(RefSpan(*p.property, s, true), p.property->Span(s.data(), s.size()))
          << p.name << " " << absl::CHexEscape(s);
    }
    // SpanNot is compared for white space only.
    ASSERT_EQ(RefSpan(*WhitespaceProperty::Get(), s, false),
              WhitespaceProperty::Get()->SpanNot(s.data(), s.size()))
        << absl::CHexEscape(s);
  }
}

TEST(UTF8StateTablePropertyTest, EdgeCases) {
  // U+01C5 is titlecase, so it is in Lt (checked below) and not in Lu.
  EXPECT_FALSE(UpperProperty::Get()->Contains(0x01C5));
  EXPECT_FALSE(UpperProperty::Get()->Contains(0x2160));
  EXPECT_TRUE(TitleProperty::Get()->Contains(0x01C5));
  const WhitespaceProperty* ws = WhitespaceProperty::Get();
  // Two spaces then 'a': the span stops at byte 2.
  EXPECT_EQ(2, ws->Span("\x20\x20\x61", 3));
  EXPECT_EQ(2, ws->SpanNot("\x61\x62\x20\x63", 4));
  // Counted from the end: tab and space are members, and 'a' stops it at 2.
  EXPECT_EQ(2, ws->SpanBack("\x61\x20\x09", 3));
  EXPECT_EQ(0, ws->SpanBack("\x20\xE3\x80", 3));  // truncated U+3000 is a non-member
  EXPECT_EQ(0, ws->Span("", 0));
  // Lookups never read past the given length or through a NUL.
  EXPECT_FALSE(ws->ContainsUTF8Char("\xE3\x80", 2));
  EXPECT_FALSE(ws->ContainsUTF8Char("\xE3"));
  EXPECT_FALSE(ws->ContainsUTF8Char("\xE3\x80\x80", 0));
  // A lead byte followed by an ASCII byte is ill-formed, so it is not a member.
  EXPECT_FALSE(UpperProperty::Get()->ContainsUTF8Char("\xC3\x41", 2));
  // An empty character at the very end of a buffer reads no byte.
  std::unique_ptr<char[]> one(new char[1]{'A'});
  EXPECT_FALSE(UpperProperty::Get()->ContainsUTF8Char(one.get() + 1, 0));
}

TEST(UTF8StateTablePropertyTest, IteratorForms) {
  // "AB" and U+00C9 are upper, U+01C5 is titlecase, and "cd" is lower.
  const std::string s = "AB" + Utf8({0xC9, 0x01C5}) + "cd";
  UnicodeText t = UTF8ToUnicodeText(s, false);
  const UpperProperty* upper = UpperProperty::Get();
  // The iterator form returns the first non-member, here U+01C5.
  UnicodeText::const_iterator it = upper->Span(t.begin(), t.end());
  EXPECT_EQ(0x01C5, *it);
  EXPECT_TRUE(upper->ContainsCharAt(t.begin()));
  EXPECT_FALSE(upper->ContainsCharAt(it));
  // A reverse iterator made from `it` refers to the character before it, U+00C9, which is upper.
  EXPECT_TRUE(upper->ContainsCharAt(UnicodeProperty::const_reverse_iterator(it)));
  UnicodeText::const_iterator lower_start =
      LowerProperty::Get()->SpanNot(t.begin(), t.end());
  EXPECT_EQ('c', *lower_start);
  EXPECT_EQ(t.end(), LowerProperty::Get()->Span(lower_start, t.end()));
  // The text holds no white space, so Span stays at begin and SpanNot runs to end.
  EXPECT_EQ(t.begin(), WhitespaceProperty::Get()->Span(t.begin(), t.end()));
  EXPECT_EQ(t.end(), WhitespaceProperty::Get()->SpanNot(t.begin(), t.end()));
}

}  // namespace
