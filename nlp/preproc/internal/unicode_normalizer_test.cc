/*
 * Checks Normalize on hand-picked inputs and checks each code-point table entry against its stated
 * replacement. The NFKC and NFKD slices of that table are also checked against ICU's normalizers.
 * Each pair key is then checked on its own, and random byte strings are fed in to confirm that
 * every output is well-formed UTF-8.
 */
#include "nlp/preproc/internal/unicode_normalizer.h"

#include <memory>
#include <random>
#include <string>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "gtest/gtest.h"
#include "nlp/preproc/internal/unicode_normalizer_tables.h"

namespace nlp {
namespace {

// Encodes one code point through ICU, so the expected keys do not depend on the encoder under
// test.
std::string Utf8(UChar32 c) {
  std::string out;
  icu::UnicodeString(c).toUTF8String(out);
  return out;
}

// The cases trace both passes. Halfwidth ｶ followed by halfwidth ﾞ is a pair key and becomes ガ at
// once. か followed by halfwidth ﾞ is not a key, so the second pass only turns ﾞ into U+3099 and
// nothing joins it to か. Invalid input yields one U+FFFD per bad byte, as the truncated "\xE4\xB8"
// shows.
TEST(UnicodeNormalizerTest, Cases) {
  const struct {
    std::string in;
    std::string out;
  } kCases[] = {
      {"", ""},
      {"\uFF76\uFF9E", "\u30AC"},            // ｶﾞ -> ガ
      {"\uFF76", "\u30AB"},                  // ｶ -> カ (NFKC)
      {"\u304B\u3099", "\u304C"},            // か + voiced mark -> が
      {"\u306F\u309C", "\u3071"},            // は + semi-voiced mark -> ぱ
      {"\u30CF\u309A", "\u30D1"},            // ハ + combining mark -> パ
      {"\uFF8A\uFF9F", "\u30D1"},            // ﾊﾟ -> パ
      {"\u1361\u1361", "."},                 // ፡፡
      {"\u1361", " "},                       // ፡
      {"\u1361\u1361\u1361", ". "},          // pairs do not overlap
      {"\u00AB\uFF28\uFF45\uFF4C\uFF4C\uFF4F\uFF01\u00BB", "\u00ABHello!\u00BB"},
      {"\u201CA\u201D", "\"A\""},
      {"a\u2014b", "a-b"},
      {"\u0643\u064E\u062A\u0640\u064E\u0628\u064E", "\u0643\u062A\u0628"},
      {"\u0663", "3"},
      {"\u09E8", "2"},
      {"a\u200Cb\u200Dc", "abc"},
      {"a\u200Eb\u200Fc", "a b c"},
      {"a\u00A0b\u3000c", "a b c"},
      {"\u10A0", "\u10D0"},
      {"\u2D00", "\u10D0"},
      {"\uFFA1", "\u3131"},
      {"\uFF9E", "\u3099"},                  // a lone sound mark (NFKC)
      {"\u304B\uFF9E", "\u304B\u3099"},      // not joined: passes run in turn
      {"\u0218\u021B", "\u015E\u0163"},
      {"\uFB05", "ft"},
      {"\uFC5E", "\u0651\u064C"},
      {"a\xFF" "b", "a\uFFFDb"},
      {"\xE4\xB8", "\uFFFD\uFFFD"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(UnicodeNormalizer::Normalize(c.in), c.out) << c.in;
  }
}

TEST(UnicodeNormalizerTest, TableValuesAgreeWithIcu) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  // The table is laid out in slices. The first kNumUnicodeNormalizerNfkcEntries entries must match
  // ICU NFKC and the next kNumUnicodeNormalizerNfkdEntries must match NFKD. Any later entries are
  // checked only against Normalize.
  for (int k = 0; k < kNumUnicodeNormalizerCodePoints; ++k) {
    const UnicodeNormalizerCodePoint& entry = kUnicodeNormalizerCodePoints[k];
    const std::string key = Utf8(entry.code_point);
    // A single code point forms no pair, so this exercises the code-point table alone.
    EXPECT_EQ(UnicodeNormalizer::Normalize(key), entry.replacement)
        << std::hex << entry.code_point;
    const icu::Normalizer2* icu_form = nullptr;
    if (k < kNumUnicodeNormalizerNfkcEntries) {
      icu_form = nfkc;
    } else if (k < kNumUnicodeNormalizerNfkcEntries +
                       kNumUnicodeNormalizerNfkdEntries) {
      icu_form = nfkd;
    }
    if (icu_form != nullptr) {
      std::string expected;
      icu_form->normalize(icu::UnicodeString(entry.code_point), status)
          .toUTF8String(expected);
      EXPECT_EQ(entry.replacement, expected) << std::hex << entry.code_point;
    }
  }
  // The mathematical nabla and partial-differential signs are not keys.
  EXPECT_EQ(UnicodeNormalizer::Normalize("\U0001D6C1"), "\U0001D6C1");
  EXPECT_EQ(UnicodeNormalizer::Normalize("\U0001D6DB"), "\U0001D6DB");
}

// A lone key holds exactly one pair, so this shows that the pair pass fires and that the second
// pass keeps each replacement as it is.
TEST(UnicodeNormalizerTest, PairKeysAreJoinedAndStillMapped) {
  for (const UnicodeNormalizerPair& pair : kUnicodeNormalizerPairs) {
    // "፡፡" gives "." and every other pair a kana that the code-point table
    // leaves alone.
    EXPECT_EQ(UnicodeNormalizer::Normalize(pair.key), pair.replacement)
        << pair.key;
  }
}

TEST(UnicodeNormalizerTest, RandomBytesGiveWellFormedText) {
  // The fixed seed makes the 3000 rounds the same on every run. Inputs are 0 to 19 bytes long.
  std::mt19937 rng(3);
  for (int round = 0; round < 3000; ++round) {
    const size_t size = rng() % 20;
    std::unique_ptr<char[]> buffer(new char[size]);
    for (size_t k = 0; k < size; ++k) {
      const char kLeads[] = {'\xEF', '\xBD', '\xBE', '\x9E', '\xE3', '\x82',
                             '\x99', '\xE1', '\x8D', '\xA1'};
      // Half the bytes are taken from kLeads and the other half are arbitrary.
      buffer[k] = rng() % 2 ? kLeads[rng() % sizeof(kLeads)]
                            : static_cast<char>(rng());
    }
    const std::string out =
        UnicodeNormalizer::Normalize(absl::string_view(buffer.get(), size));
    int32_t i = 0;
    const int32_t n = static_cast<int32_t>(out.size());
    while (i < n) {
      UChar32 c;
      // U8_NEXT sets c negative on an ill-formed sequence, which the assertion rejects.
      U8_NEXT(out.data(), i, n, c);
      ASSERT_GE(c, 0) << "ill-formed output";
    }
  }
}

}  // namespace
}  // namespace nlp
