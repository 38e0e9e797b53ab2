// Checks the compiled-in "n4m" data against ICU's own NFKC_Casefold, one
// code point at a time over every code point assigned in Unicode 12.1: equal
// wherever "n4m" makes no change, and the stated result where it does. The
// change groups are rebuilt here from ICU's character properties, apart from
// the generator that wrote the data.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/icu/data/embedded_icu_data.h"

namespace kelpicu {
namespace {

using CodePoints = std::vector<UChar32>;

// u_charAge gives the Unicode version that assigned c; 12.0 and 12.1 pass, 13.0 fails, and a major
// version of 0 marks an unassigned code point.
bool AssignedIn121(UChar32 c) {
  UVersionInfo age;
  u_charAge(c, age);
  if (age[0] == 0) return false;  // unassigned
  return age[0] < 12 || (age[0] == 12 && age[1] <= 1);
}

// Bounds are inclusive; a range with lo above hi adds nothing.
void AddRange(std::set<UChar32>* set, UChar32 lo, UChar32 hi) {
  for (UChar32 c = lo; c <= hi; ++c) set->insert(c);
}

int DecompositionType(UChar32 c) {
  return u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
}

// Characters that NFKC_Casefold maps and "n4m" leaves alone.
std::set<UChar32> NoMappingSet() {
  std::set<UChar32> set;
  // Every code point is scanned and taken by its decomposition type; the explicit ranges below add
  // the rest.
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (!AssignedIn121(c)) continue;
    switch (DecompositionType(c)) {
      case U_DT_SUPER:
      case U_DT_SUB:
      case U_DT_VERTICAL:
      case U_DT_SMALL:
      case U_DT_FRACTION:
      case U_DT_NOBREAK:
        set.insert(c);
        break;
      case U_DT_SQUARE:
        // Square characters belong here except the two listed.
        if (c != 0x32FF && c != 0x1F23B) set.insert(c);
        break;
      case U_DT_FONT:
        // Font characters belong here only inside this range; the others of that type go to a
        // later group unless the ranges below take them.
        if (c >= 0x1EE00 && c <= 0x1EEBB) set.insert(c);
        break;
      default:
        break;
    }
  }
  // Pairs are inclusive ranges; a single code point is written as a pair of equal values.
  const std::vector<std::pair<UChar32, UChar32>> ranges = {
      // circle
      {0x2460, 0x2473}, {0x24D0, 0x24EA}, {0x3244, 0x3247}, {0x3251, 0x327E},
      {0x3280, 0x32BF}, {0x32D0, 0x32FE}, {0x1F12B, 0x1F12E},
      {0x1F250, 0x1F251},
      // compat
      {0x00A8, 0x00A8}, {0x00AF, 0x00AF}, {0x00B4, 0x00B4}, {0x00B8, 0x00B8},
      {0x02D8, 0x02DD}, {0x037A, 0x037A}, {0x0384, 0x0384}, {0x0E33, 0x0E33},
      {0x1FBD, 0x1FBD}, {0x1FBF, 0x1FC0}, {0x1FFE, 0x1FFE}, {0x2002, 0x2006},
      {0x2008, 0x200A}, {0x2017, 0x2017}, {0x2024, 0x2026}, {0x2033, 0x2034},
      {0x2036, 0x2037}, {0x203C, 0x203C}, {0x203E, 0x203E}, {0x2047, 0x2049},
      {0x2057, 0x2057}, {0x205F, 0x205F}, {0x20A8, 0x20A8}, {0x2100, 0x2101},
      {0x2103, 0x2103}, {0x2105, 0x2106}, {0x2109, 0x2109}, {0x2116, 0x2116},
      {0x2121, 0x2121}, {0x213B, 0x213B}, {0x2170, 0x217F}, {0x222C, 0x222D},
      {0x222F, 0x2230}, {0x2474, 0x24B5}, {0x2A0C, 0x2A0C}, {0x2A74, 0x2A76},
      {0x2E9F, 0x2E9F}, {0x2EF3, 0x2EF3}, {0x2F00, 0x2FD5}, {0x3036, 0x3036},
      {0x3131, 0x318E}, {0x3200, 0x321E}, {0x3220, 0x3243}, {0x32C0, 0x32CB},
      {0x3358, 0x3370}, {0x33E0, 0x33FE}, {0xFE49, 0xFE4F},
      {0x1F100, 0x1F10A}, {0x1F110, 0x1F12A}, {0x1F240, 0x1F248},
      // font
      {0x2140, 0x2140}, {0xFB29, 0xFB29}, {0x1D6C1, 0x1D6C1},
      {0x1D6DB, 0x1D6DB}, {0x1D6FB, 0x1D6FB}, {0x1D715, 0x1D715},
      {0x1D735, 0x1D735}, {0x1D74F, 0x1D74F}, {0x1D76F, 0x1D76F},
      {0x1D789, 0x1D789}, {0x1D7A9, 0x1D7A9}, {0x1D7C3, 0x1D7C3},
      // narrow, isolated
      {0xFF61, 0xFF65}, {0xFFE8, 0xFFEE}, {0xFDFA, 0xFDFC},
      // default ignorables
      {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},
      {0x17B4, 0x17B5}, {0x180E, 0x180E}, {0x200B, 0x200B}, {0x2060, 0x2064},
      {0xFEFF, 0xFEFF}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
      // canonical decompositions and case folding
      {0x226E, 0x226F}, {0x00DF, 0x00DF}};
  // The set drops duplicates, so the 1710 checked by the size test counts distinct code points.
  for (const auto& [lo, hi] : ranges) AddRange(&set, lo, hi);
  return set;
}

// Characters that keep only their canonical decomposition.
std::set<UChar32> CanonicalOnlySet() {
  // Seven single code points and two ranges of three, 13 in all.
  std::set<UChar32> set = {0x0385, 0x1FC1, 0x1FED, 0x1FEE, 0x1FFD, 0x2000,
                           0x2001};
  AddRange(&set, 0x1FCD, 0x1FCF);
  AddRange(&set, 0x1FDD, 0x1FDF);
  return set;
}

CodePoints Utf8ToCodePoints(const std::string& s) {
  CodePoints out;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
  // moveIndex32 steps over a whole surrogate pair, so each entry is one code point; the ASCII text
  // " 5.1 " gives five entries.
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
    out.push_back(u.char32At(i));
  }
  return out;
}

// Explicitly mapped characters and their "n4m" results.
std::map<UChar32, CodePoints> ExplicitMappings() {
  std::map<UChar32, CodePoints> m;
  // Each maps 0x10 higher: 0x2160 to 0x2170, up to 0x216F to 0x217F.
  for (UChar32 c = 0x2160; c <= 0x216F; ++c) m[c] = {c + 0x10};
  // 26 entries, from 0x24B6 to 0x24D0 up to 0x24CF to 0x24E9.
  for (UChar32 c = 0x24B6; c <= 0x24CF; ++c) m[c] = {c + 0x1A};
  m[0x1E9E] = {0x00DF};
  // An empty result means the character is deleted; the test then expects an empty string.
  m[0x0640] = {};
  m[0xFE73] = {};
  m[0x0130] = {0x0069};
  m[0x05F0] = {0x05D5, 0x05D5};
  m[0x05F1] = {0x05D5, 0x05D9};
  m[0x05F2] = {0x05D9, 0x05D9};
  m[0xFB1F] = {0x05D9, 0x05D9, 0x05B7};
  const UChar32 chillu_bases[] = {0x0D23, 0x0D28, 0x0D30, 0x0D32, 0x0D33,
                                  0x0D15};
  // k picks the base: 0x0D7A gives {0x0D23, 0x0D4D} and 0x0D7F gives {0x0D15, 0x0D4D}; the bound 6
  // must match chillu_bases.
  for (int k = 0; k < 6; ++k) m[0x0D7A + k] = {chillu_bases[k], 0x0D4D};
  m[0x309B] = {0x3099};
  m[0x309C] = {0x309A};
  // Arabic presentation forms of marks: the marks alone, canonically ordered.
  m[0xFC5E] = {0x064C, 0x0651};
  m[0xFC5F] = {0x064D, 0x0651};
  m[0xFC60] = {0x064E, 0x0651};
  m[0xFC61] = {0x064F, 0x0651};
  m[0xFC62] = {0x0650, 0x0651};
  m[0xFC63] = {0x0651, 0x0670};
  m[0xFCF2] = {0x064E, 0x0651};
  m[0xFCF3] = {0x064F, 0x0651};
  m[0xFCF4] = {0x0650, 0x0651};
  // The chained assignment gives both code points the same result.
  m[0xFE70] = m[0xFE71] = {0x064B};
  m[0xFE72] = {0x064C};
  m[0xFE74] = {0x064D};
  m[0xFE76] = m[0xFE77] = {0x064E};
  m[0xFE78] = m[0xFE79] = {0x064F};
  m[0xFE7A] = m[0xFE7B] = {0x0650};
  m[0xFE7C] = m[0xFE7D] = {0x0651};
  m[0xFE7E] = m[0xFE7F] = {0x0652};
  m[0xFFA0] = {0x3164};
  const std::pair<UChar32, UChar32> hangul[] = {
      {0xFFA1, 0x3131}, {0xFFC2, 0x314F}, {0xFFCA, 0x3155},
      {0xFFD2, 0x315B}, {0xFFDA, 0x3161}};
  const int hangul_counts[] = {30, 6, 6, 6, 3};
  // Each run maps consecutively from its start: the first covers 0xFFA1 to 0xFFBE onto 0x3131 to
  // 0x314E, and the five runs make 51 entries.
  for (int k = 0; k < 5; ++k) {
    for (int d = 0; d < hangul_counts[k]; ++d) {
      m[hangul[k].first + d] = {hangul[k].second + d};
    }
  }
  m[0xFFE3] = {0x00AF};
  const std::pair<UChar32, const char*> squared[] = {
      {0x1F19B, "3d"},       {0x1F19C, "2nd scr"},   {0x1F19D, " 2k"},
      {0x1F19E, "4k"},       {0x1F19F, "8k"},        {0x1F1A0, " 5.1 "},
      {0x1F1A1, " 7.1 "},    {0x1F1A2, " 22.2 "},    {0x1F1A3, " 60p "},
      {0x1F1A4, " 120p "},   {0x1F1A5, "d"},         {0x1F1A6, " hc "},
      {0x1F1A7, " hdr "},    {0x1F1A8, " hi-res "},  {0x1F1A9, " lossless "},
      {0x1F1AA, " shv "},    {0x1F1AB, " uhd "},     {0x1F1AC, " vod "}};
  // Spaces in the text are kept as code points, so the expected results include leading and
  // trailing spaces.
  for (const auto& [c, text] : squared) m[c] = Utf8ToCodePoints(text);
  return m;
}

class N4MDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The package must be registered before getInstance looks up "n4m"; a failed assertion here
    // ends the test before any lookup.
    ASSERT_TRUE(RegisterEmbeddedICUData());
    UErrorCode status = U_ZERO_ERROR;
    // A null package name searches ICU's common data, where the registered package supplies the
    // "n4m" item.
    n4m_ = icu::Normalizer2::getInstance(nullptr, "n4m", UNORM2_COMPOSE,
                                         status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    // ICU calls return at once when status already holds a failure, so it is reset before each
    // call.
    status = U_ZERO_ERROR;
    nfkc_cf_ = icu::Normalizer2::getNFKCCasefoldInstance(status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    status = U_ZERO_ERROR;
    nfc_ = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  }

  static icu::UnicodeString Normalize(const icu::Normalizer2* n, UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    // Normalises one code point; a failure is recorded but the output is still returned, so the
    // caller compares it anyway.
    icu::UnicodeString out = n->normalize(icu::UnicodeString(c), status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return out;
  }

  std::string N4M(const std::string& s) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    // Options 0 and no Edits object; the sink appends the result to out.
    n4m_->normalizeUTF8(0, s, sink, nullptr, status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return out;
  }

  const icu::Normalizer2* n4m_ = nullptr;
  const icu::Normalizer2* nfkc_cf_ = nullptr;
  const icu::Normalizer2* nfc_ = nullptr;
};

TEST_F(N4MDataTest, ChangeGroupsHaveTheirSizes) {
  // Pinning the group sizes makes any edit to the sets or ranges above show up here.
  EXPECT_EQ(NoMappingSet().size(), 1710u);
  EXPECT_EQ(CanonicalOnlySet().size(), 13u);
  // Case folding only: 16 Roman numerals, 26 circled letters and U+1E9E;
  // deleted: 2; other mappings: 107.
  EXPECT_EQ(ExplicitMappings().size(), 43u + 2u + 107u);
}

TEST_F(N4MDataTest, EqualsNfkcCasefoldWhereUnchangedAndMapsTheChanges) {
  const std::set<UChar32> no_mapping = NoMappingSet();
  const std::set<UChar32> canonical_only = CanonicalOnlySet();
  const std::map<UChar32, CodePoints> explicit_mappings = ExplicitMappings();
  int checked = 0;
  int failures = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    // Surrogate code points carry an age and so pass AssignedIn121; on their own they would form
    // an unpaired UTF-16 unit.
    if (!AssignedIn121(c) || U_IS_SURROGATE(c)) continue;
    ++checked;
    const icu::UnicodeString got = Normalize(n4m_, c);
    icu::UnicodeString want;
    const char* group;
    // The groups are tried in this order, so a code point held by more than one takes the first.
    if (no_mapping.count(c) != 0) {
      want = icu::UnicodeString(c);
      group = "unchanged";
    } else if (canonical_only.count(c) != 0) {
      // Canonical-only characters expect the NFC result, their canonical decomposition recomposed.
      want = Normalize(nfc_, c);
      group = "canonical";
    } else if (auto it = explicit_mappings.find(c);
               it != explicit_mappings.end()) {
      for (UChar32 m : it->second) want.append(m);
      group = "explicit";
    } else {
      want = Normalize(nfkc_cf_, c);
      group = "NFKC_Casefold";
    }
    // ++failures runs only on a mismatch, so every mismatch is counted while only the first 20 are
    // printed.
    if (got != want && ++failures <= 20) {
      std::string g, w;
      ADD_FAILURE() << std::hex << "U+" << c << " (" << group << "): got \""
                    << got.toUTF8String(g) << "\" want \""
                    << want.toUTF8String(w) << "\"";
    }
  }
  EXPECT_EQ(failures, 0);
  // Guards against a loop that checks almost nothing, such as one where every age reads as
  // unassigned.
  EXPECT_GT(checked, 137000);
}

TEST_F(N4MDataTest, ExamplesAndComposition) {
  EXPECT_EQ(N4M("\uFF21"), "a");
  EXPECT_EQ(N4M("\u00A0"), "\u00A0");
  // U+2160 is in the explicit group and maps 0x10 higher, to U+2170.
  EXPECT_EQ(N4M("\u2160"), "\u2170");
  // U+0640 maps to an empty result, so the letters around it join.
  EXPECT_EQ(N4M("a\u0640b"), "ab");
  EXPECT_EQ(N4M("\u0130"), "i");
  EXPECT_EQ(N4M("\u1E9E"), "\u00DF");
  // Canonical composition is standard, except that "<" and ">" never take a
  // following U+0338.
  EXPECT_EQ(N4M("E\u0301"), "\u00E9");
  EXPECT_EQ(N4M("\u1100\u1161"), "\uAC00");
  EXPECT_EQ(N4M("<\u0338"), "<\u0338");
  EXPECT_EQ(N4M("=\u0338"), "\u2260");
  // U+2000 is in the canonical-only group, so it gets its NFC result.
  EXPECT_EQ(N4M("\u2000"), "\u2002");
  // Ill-formed input passes through.
  EXPECT_EQ(N4M(std::string("a\xC3(b", 4)), std::string("a\xC3(b", 4));
}

TEST_F(N4MDataTest, IcuStandardInstancesStillWork) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  std::string out;
  nfkc->normalize(icu::UnicodeString::fromUTF8("\uFF76\uFF9E\u2460"), status)
      .toUTF8String(out);
  // This result comes from ICU's own NFKC data: U+2460 lies in a circle range that n4m leaves
  // unchanged, yet NFKC maps it to "1".
  EXPECT_EQ(out, "\u30AC1");
  out.clear();
  Normalize(nfc_, 0x212B).toUTF8String(out);
  EXPECT_EQ(out, "\u00C5");
  // Data items of other kinds (a converter table, a resource bundle) are
  // still found in ICU's own data.
  status = U_ZERO_ERROR;
  // The converter table is looked up in ICU's data, not in the registered package.
  UConverter* converter = ucnv_open("Shift_JIS", &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  ucnv_close(converter);
  icu::UnicodeString name;
  // The German display name of French comes from ICU's locale resource bundles.
  icu::Locale("fr").getDisplayLanguage(icu::Locale("de"), name);
  out.clear();
  EXPECT_EQ(name.toUTF8String(out), "Franz\u00F6sisch");
}

}  // namespace
}  // namespace kelpicu
