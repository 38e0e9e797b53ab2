/*
 * Checks the UniLib validity spans against a plain reference decoder on seeded random byte
 * strings, then checks edge cases of interchange validity, byte coercion, case mapping (including
 * output growth and ill-formed input), the caller-buffer variants, and the rune decoder and
 * encoder. RefDecode and RefSpan define the expected span: the byte count of the longest prefix of
 * whole acceptable characters.
 */
#include "util/utf8/internal/unilib.h"

#include <random>
#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "i18n/icu/offsetmap.h"
#include "util/utf8/internal/testing/utf8_test_util.h"

namespace {

using utf8_testing::Utf8;

// A deliberately plain decoder: the code point at p and its length, or
// length 0 for a byte that does not start a well-formed character.
int RefDecode(const uint8_t* p, size_t n, uint32_t* cp) {
  // Any byte below 0x80 is a whole character, so NUL and DEL count as structurally valid.
  if (p[0] < 0x80) {
    *cp = p[0];
    return 1;
  }
  // len is the byte count the lead announces; min is the smallest code point that needs that many
  // bytes, so overlong forms fail the check below.
  int len;
  uint32_t min;
  // Leads 0xC0 and 0xC1 pass here but always give values below 0x80, so min rejects them.
  if (p[0] >= 0xC0 && p[0] < 0xE0) {
    len = 2, min = 0x80, *cp = p[0] & 0x1F;
  } else if (p[0] >= 0xE0 && p[0] < 0xF0) {
    len = 3, min = 0x800, *cp = p[0] & 0x0F;
  } else if (p[0] >= 0xF0 && p[0] < 0xF8) {
    // Leads 0xF5..0xF7 pass here but give values above 0x10FFFF, which are rejected below.
    len = 4, min = 0x10000, *cp = p[0] & 0x07;
  } else {
    // Continuation bytes 0x80..0xBF and leads 0xF8..0xFF never start a character.
    return 0;
  }
  // A character cut off by the end of the text counts as malformed, so the span stops before it.
  if (n < static_cast<size_t>(len)) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    *cp = (*cp << 6) | (p[i] & 0x3F);
  }
  // For example, C0 AF builds 0x2F, which is below min 0x80, and ED A0 80 builds the surrogate
  // 0xD800; both return 0.
  if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
  return len;
}

// Scanning stops at the first failure instead of skipping it, so the result always ends on a
// character boundary.
int32_t RefSpan(const std::string& s, bool interchange) {
  size_t pos = 0;
  while (pos < s.size()) {
    uint32_t cp;
    const int n = RefDecode(reinterpret_cast<const uint8_t*>(s.data()) + pos,
                            s.size() - pos, &cp);
    if (n == 0) break;
    if (interchange && !UniLib::IsInterchangeValidCodepoint(cp)) break;
    pos += n;
  }
  return pos;
}

TEST(UniLibTest, SpansMatchAReferenceDecoderOnRandomBytes) {
  // The seed is fixed so a failing string repeats; CHexEscape prints it.
  std::mt19937 rng(12345);
  // Bytes drawn mostly from the interesting ends of the ranges.
  const std::vector<uint8_t> pool = {
      0x00, 0x09, 0x0B, 0x20, 0x41, 0x61, 0x7E, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
      0xB7, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
      0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  for (int round = 0; round < 200000; ++round) {
    // Lengths 0..23 cover the empty text and lengths below and above 8, so both the bulk test and
    // the byte-by-byte tail run.
    std::string s(rng() % 24, '\0');
    for (char& c : s) {
      // One byte in three is a lowercase letter, which makes short ASCII runs between pool bytes.
      c = static_cast<char>((rng() % 3 == 0) ? 'a' + rng() % 26 : pool[rng() % pool.size()]);
    }
    ASSERT_EQ(RefSpan(s, false), UniLib::SpanStructurallyValid(s.data(), s.size()))
        << absl::CHexEscape(s);
    ASSERT_EQ(RefSpan(s, true), UniLib::SpanInterchangeValid(s.data(), s.size()))
        << absl::CHexEscape(s);
  }
}

// Long ASCII runs between other characters: the scans return to their
// 8-byte fast test after a multi-byte character.
TEST(UniLibTest, SpansMatchAReferenceDecoderOnMixedRuns) {
  std::mt19937 rng(777);
  const std::vector<std::string> pieces = {
      "abcdefghijklmnopq", "Hello, world ", "tab\there\n", "A", std::string("\0", 1),
      "\x0B", "\x7F", Utf8({0xE9}), Utf8({0x85}), Utf8({0x4E2D}), Utf8({0xFDD0}),
      Utf8({0xFFFE}), Utf8({0x1F600}), Utf8({0x10FFFF}), "\x80", "\xC3", "\xE4\xB8",
      "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\xFF"};
  for (int round = 0; round < 50000; ++round) {
    std::string s;
    const int k = rng() % 12;
    for (int i = 0; i < k; ++i) {
      // Mostly well-formed pieces, so that scans run long.
      const size_t j = rng() % (rng() % 4 == 0 ? pieces.size() : 14);
      s += pieces[j];
    }
    ASSERT_EQ(RefSpan(s, false), UniLib::SpanStructurallyValid(s.data(), s.size()))
        << absl::CHexEscape(s);
    ASSERT_EQ(RefSpan(s, true), UniLib::SpanInterchangeValid(s.data(), s.size()))
        << absl::CHexEscape(s);
  }
}

TEST(UniLibTest, ValidityEdgeCases) {
  EXPECT_TRUE(UniLib::IsStructurallyValid("", 0));
  EXPECT_TRUE(UniLib::IsInterchangeValid("", 0));
  EXPECT_EQ(0, UniLib::SpanStructurallyValid("", 0));
  // E4 B8 is a truncated three-byte character, so only 'A' is counted.
  EXPECT_EQ(1, UniLib::SpanStructurallyValid("\x41\xE4\xB8", 3));
  EXPECT_EQ(0, UniLib::SpanStructurallyValid("\xED\xA0\x80", 3));
  // Each of these is structurally valid but outside the interchange set: U+000B is an unlisted
  // control, U+0085 lies below U+00A0, U+FDD0 and U+FDEF lie in the excluded U+FDD0..U+FDEF gap,
  // and U+FFFE and U+10FFFF are among the last two code points of a plane.
  for (char32 cp : {0x0B, 0x85, 0xFDD0, 0xFFFE, 0x10FFFF, 0xFDEF}) {
    const std::string s = Utf8({cp});
    EXPECT_TRUE(UniLib::IsStructurallyValid(s.data(), s.size())) << std::hex << cp;
    EXPECT_FALSE(UniLib::IsInterchangeValid(s.data(), s.size())) << std::hex << cp;
    EXPECT_FALSE(UniLib::IsInterchangeValidCodepoint(cp)) << std::hex << cp;
  }
  // Boundary code points at the edges of the allowed ranges.
  for (char32 cp : {0x09, 0x0A, 0x0C, 0x0D, 0x20, 0xA0, 0xFDF0, 0x10FFFD}) {
    const std::string s = Utf8({cp});
    EXPECT_TRUE(UniLib::IsInterchangeValid(s.data(), s.size())) << std::hex << cp;
  }
  EXPECT_FALSE(UniLib::IsInterchangeValidCodepoint(-1));
  EXPECT_FALSE(UniLib::IsInterchangeValidCodepoint(0x110000));
  EXPECT_TRUE(UniLib::IsValidCodepoint(0xD7FF));
  EXPECT_FALSE(UniLib::IsValidCodepoint(0xD800));
  EXPECT_FALSE(UniLib::IsValidCodepoint(-1));
  // U+FFFD is an ordinary valid code point; an encoded surrogate is not, and an empty text fails
  // because length must be positive.
  EXPECT_TRUE(UniLib::IsUTF8ValidCodepoint("\xEF\xBF\xBD", 3));
  EXPECT_FALSE(UniLib::IsUTF8ValidCodepoint("\xED\xA0\x80", 3));
  EXPECT_FALSE(UniLib::IsUTF8ValidCodepoint("", 0));
}

TEST(UniLibTest, CoercionReplacesEachBadByte) {
  // Every byte of a rejected sequence is replaced, so the length stays 3.
  EXPECT_EQ("???", UniLib::CoercedToStructurallyValid("\xED\xA0\x80", 3, '?'));
  EXPECT_EQ("a??", UniLib::CoercedToStructurallyValid("a\xE4\xB8", 3, '?'));
  std::string s = "x\xC2\x85y\xC3\xA9";
  // U+0085 (C2 85) is structurally valid but not interchange-valid, so both of its bytes become
  // '_'.
  UniLib::CoerceToInterchangeValidInPlace(&s, '_');
  EXPECT_EQ("x__y\xC3\xA9", s);
  std::string same = "\xC3\xA9t\xC3\xA9";
  UniLib::CoerceToStructurallyValidInPlace(&same, ' ');
  EXPECT_EQ("\xC3\xA9t\xC3\xA9", same);
  // A null string pointer must be accepted; the test only requires that the call returns.
  UniLib::CoerceToStructurallyValidInPlace(nullptr, ' ');
}

TEST(UniLibDeathTest, CoercionArgumentChecks) {
  char out[4];
  // The expected text is matched against the message of the failed check.
  EXPECT_DEATH(UniLib::CoerceToStructurallyValid("abcd", 4, ' ', out, 3),
               "dst_bytes >= src_bytes");
  EXPECT_DEATH(UniLib::CoerceToStructurallyValid("abc", 3, '\n', out, 4),
               "replace_char >= 0x20 && replace_char <= 0x7E");
}

TEST(UniLibTest, CaseMapping) {
  struct Case {
    std::string in, lower, upper;
  };
  // Simple mappings only: U+0130 lowers to plain 'i', U+00DF has no single-character uppercase,
  // U+01C6 uppercases to U+01C4 rather than titlecase, and a final sigma still lowers to U+03C3.
  const std::vector<Case> cases = {
      {"", "", ""},
      {"Hello World", "hello world", "HELLO WORLD"},
      {Utf8({0x0130}), "i", Utf8({0x0130})},
      {Utf8({0x1E9E}), Utf8({0xDF}), Utf8({0x1E9E})},
      {Utf8({0xDF}), Utf8({0xDF}), Utf8({0xDF})},
      {Utf8({0x01C6}), Utf8({0x01C6}), Utf8({0x01C4})},
      {Utf8({0x0131}), Utf8({0x0131}), "I"},
      {Utf8({0x03A3, 0x039F, 0x03A3}), Utf8({0x03C3, 0x03BF, 0x03C3}),
       Utf8({0x03A3, 0x039F, 0x03A3})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lower, UniLib::ToLower(c.in.data(), c.in.size())) << absl::CHexEscape(c.in);
    EXPECT_EQ(c.upper, UniLib::ToUpper(c.in.data(), c.in.size())) << absl::CHexEscape(c.in);
  }
  // 0xFF is coerced to a space before mapping, so "A\xFFB" becomes "a b".
  EXPECT_EQ("a b", UniLib::ToLower("A\xFF" "B", 3));
}

TEST(UniLibTest, CaseMappingGrowsItsBuffer) {
  std::string grow, want;
  for (int i = 0; i < 1000; ++i) {
    // U+023A takes 2 bytes and U+2C65 takes 3, so 2000 input bytes become 3000 output bytes and
    // the result buffer must grow.
    grow += Utf8({0x023A});
    want += Utf8({0x2C65});
  }
  EXPECT_EQ(want, UniLib::ToLower(grow.data(), grow.size()));
  std::string dotless, upper;
  for (int i = 0; i < 1000; ++i) {
    // U+0131 takes 2 bytes and 'I' takes 1, so the output shrinks to half the input.
    dotless += Utf8({0x0131});
    upper += "I";
  }
  EXPECT_EQ(upper, UniLib::ToUpper(dotless.data(), dotless.size()));
}

// Ill-formed text maps as its copy coerced with spaces, also when the bad
// byte comes after the buffer had to grow and when a mapping wrote part of
// the text before the bad byte was met.
TEST(UniLibTest, CaseMappingOfIllFormedTextMapsTheCoercedCopy) {
  std::string grow, want;
  for (int i = 0; i < 400; ++i) {
    grow += Utf8({0x023A});
    want += Utf8({0x2C65});
  }
  // 800 bytes grow to 1200 before the lone C3 is met; C3 becomes a space and X lowers to x.
  EXPECT_EQ(want + " x", UniLib::ToLower((grow + "\xC3X").data(), grow.size() + 2));
  std::mt19937 rng(99);
  const std::vector<std::string> pieces = {"A",  "b",  "Hello ", Utf8({0xC9}), Utf8({0x0130}),
                                           Utf8({0x023A}), Utf8({0x0131}), Utf8({0x4E2D}),
                                           "\x80", "\xC3", "\xE4\xB8", "\xED\xA0\x80",
                                           "\xF4\x90\x80\x80", "\xFF"};
  for (int round = 0; round < 500; ++round) {
    std::string s;
    const int k = rng() % 40;
    for (int i = 0; i < k; ++i) s += pieces[rng() % pieces.size()];
    // The expected result is the case mapping of the copy coerced with spaces.
    const std::string coerced = UniLib::CoercedToStructurallyValid(s.data(), s.size(), ' ');
    ASSERT_EQ(UniLib::ToLower(coerced.data(), coerced.size()),
              UniLib::ToLower(s.data(), s.size()))
        << absl::CHexEscape(s);
    ASSERT_EQ(UniLib::ToUpper(coerced.data(), coerced.size()),
              UniLib::ToUpper(s.data(), s.size()))
        << absl::CHexEscape(s);
  }
}

TEST(UniLibTest, IntoCallersBuffer) {
  // Fullwidth A, halfwidth katakana KA, halfwidth voiced sound mark, and 'Q'.
  const std::string src = Utf8({0xFF21, 0xFF76, 0xFF9E, 'Q'});
  char out[32];
  int32_t consumed, filled;
  OffsetMap map;
  UniLib::ToLowerFolded(src.data(), src.size(), true, out, sizeof(out), &consumed, &filled,
                        &map);
  EXPECT_EQ(static_cast<int32_t>(src.size()), consumed);
  // With widen_kana, KA and the voiced mark combine into one fullwidth GA (U+30AC); fullwidth A
  // folds to 'a' in both calls.
  EXPECT_EQ("a" + Utf8({0x30AC}) + "q", std::string(out, filled));
  UniLib::ToLowerFolded(src.data(), src.size(), false, out, sizeof(out), &consumed, &filled,
                        nullptr);
  // Without widen_kana the halfwidth kana are copied unchanged, and a null offset map is accepted.
  EXPECT_EQ("a" + Utf8({0xFF76, 0xFF9E}) + "q", std::string(out, filled));
  // The truncated C3 at the end is written as a space.
  UniLib::ToUpperInto("ab\xC3", 3, out, sizeof(out), &consumed, &filled);
  EXPECT_EQ("AB ", std::string(out, filled));
}

TEST(RuneTest, DecodeAndEncode) {
  struct Case {
    std::string bytes;
    int32_t length;
    char32 rune;
    int32_t n;
  };
  // As the cases show, a text too short for its character gives 0 bytes and a malformed start
  // gives 1, but a lone trail byte with length 1 also gives 0; surrogates decode, while overlong
  // forms and values above U+10FFFF do not.
  const std::vector<Case> cases = {
      {"", 0, 0xFFFD, 0},
      {"A", 1, 'A', 1},
      {"\xE4\xB8", 2, 0xFFFD, 0},
      {"\x80\x41", 2, 0xFFFD, 1},
      {"\x80", 1, 0xFFFD, 0},
      {"\xED\xA0\x80", 3, 0xD800, 3},
      {"\xC0\x80", 2, 0xFFFD, 1},
      {"\xE0\x80\x80", 3, 0xFFFD, 1},
      {"\xF0\x8F\xBF\xBF", 4, 0xFFFD, 1},
      {"\xF4\x90\x80\x80", 4, 0xFFFD, 1},
      {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
      {"\xF0\x9F\x98", 3, 0xFFFD, 0},
      {"\xEF\xBF\xBD", 3, 0xFFFD, 3},
  };
  for (const Case& c : cases) {
    char32 rune;
    EXPECT_EQ(c.n, DecodeRuneN(&rune, c.bytes.data(), c.length)) << absl::CHexEscape(c.bytes);
    EXPECT_EQ(c.rune, rune) << absl::CHexEscape(c.bytes);
  }
  char32 rune;
  int32_t n;
  // A genuine U+FFFD counts as a success, unlike the U+FFFD returned on failure.
  EXPECT_TRUE(DecodesValidRune("\xEF\xBF\xBD", 3, &rune, &n));
  EXPECT_FALSE(DecodesValidRune("\xE4\xB8", 2, &rune, &n));
  EXPECT_EQ(3, DecodeRune(&rune, "\xE4\xB8\x80"));
  EXPECT_EQ(0x4E00, rune);
  // DecodeRune reads the literal's terminating NUL as the third byte and stops at it.
  EXPECT_EQ(1, DecodeRune(&rune, "\xE4\xB8"));  // the terminating NUL is not a trail

  char buf[4];
  char32 big = 0x110000, neg = -1, sur = 0xD800;
  // Values above U+10FFFF and negative values encode as U+FFFD in 3 bytes; a surrogate is encoded
  // as is.
  EXPECT_EQ(3, EncodeRune(buf, &big));
  EXPECT_EQ("\xEF\xBF\xBD", std::string(buf, 3));
  EXPECT_EQ(3, EncodeRune(buf, &neg));
  EXPECT_EQ(3, EncodeRune(buf, &sur));
  EXPECT_EQ("\xED\xA0\x80", std::string(buf, 3));

  // True only when the text holds every byte its lead announces.
  EXPECT_FALSE(IsFullRune("", 0));
  EXPECT_TRUE(IsFullRune("a", 1));
  EXPECT_FALSE(IsFullRune("\xC3", 1));
  EXPECT_TRUE(IsFullRune("\xC3\xA9", 2));
  EXPECT_FALSE(IsFullRune("\xE4\xB8", 2));
  EXPECT_TRUE(IsFullRune("\xE4\xB8\x80", 3));
  EXPECT_FALSE(IsFullRune("\xF0\x9F\x98", 3));

  EXPECT_EQ(0, UTF8EncodedLength(-1));
  EXPECT_EQ(0, UTF8EncodedLength(0x110000));
  EXPECT_EQ(1, UTF8EncodedLength(0x7F));
  EXPECT_EQ(2, UTF8EncodedLength(0x7FF));
  // Surrogates are not rejected here; only negative values and values above U+10FFFF give 0.
  EXPECT_EQ(3, UTF8EncodedLength(0xD800));
  EXPECT_EQ(4, UTF8EncodedLength(0x10FFFF));
}

}  // namespace
