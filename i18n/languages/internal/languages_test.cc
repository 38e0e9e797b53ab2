/*
 * Checks the language table's lookups: every row must round-trip through its name and through each
 * of its code columns in both ASCII cases, fixed names and codes must come back for chosen values
 * and for ids outside the table, a table of queries pins success, failure and the language
 * written, and the row past the last language must be an end row. Lookup outputs are seeded with
 * values the lookup has to overwrite, so a lookup that leaves *out untouched fails.
 */
#include "i18n/languages/internal/languages.h"

#include <string>

#include "absl/strings/ascii.h"
#include "gtest/gtest.h"
#include "i18n/languages/internal/language_table.h"

namespace i18n {
namespace languages {
namespace {

using internal::kLanguageTable;
using internal::kNumLanguages;

TEST(LanguagesTest, EveryLanguageRoundTripsThroughNameAndCodes) {
  for (int i = 0; i < kNumLanguages; ++i) {
    const Language l = static_cast<Language>(i);
    // Seeded with ENGLISH so a lookup that writes nothing fails for every row except row 0, which
    // ENGLISH itself occupies.
    Language found = ENGLISH;
    EXPECT_TRUE(LanguageFromName(LanguageName(l), &found)) << i;
    EXPECT_EQ(found, l);
    EXPECT_TRUE(LanguageFromName(absl::AsciiStrToLower(LanguageName(l)), &found));
    EXPECT_EQ(found, l);
    EXPECT_TRUE(LanguageFromCode(LanguageCode(l), &found)) << i;
    EXPECT_EQ(found, l);
    // LanguageCode returns only one of these columns, so each non-null column is checked here on
    // its own, as stored and upper-cased.
    for (const char* code : {kLanguageTable[i].code, kLanguageTable[i].code3,
                             kLanguageTable[i].other}) {
      if (code == nullptr) continue;
      found = ENGLISH;
      EXPECT_TRUE(LanguageFromCode(code, &found)) << code;
      EXPECT_EQ(found, l) << code;
      EXPECT_TRUE(LanguageFromCode(absl::AsciiStrToUpper(code), &found));
      EXPECT_EQ(found, l) << code;
    }
  }
}

TEST(LanguagesTest, NamesAndCodesOfValues) {
  EXPECT_STREQ(LanguageName(ENGLISH), "ENGLISH");
  EXPECT_STREQ(LanguageName(CHINESE_T), "ChineseT");
  // Ids past either end of the table, 183 and negative ones, get the fixed fallback name instead
  // of a row read.
  EXPECT_STREQ(LanguageName(static_cast<Language>(183)), "invalid_language");
  EXPECT_STREQ(LanguageName(static_cast<Language>(-1)), "invalid_language");
  EXPECT_STREQ(LanguageCode(TG_UNKNOWN_LANGUAGE), "ut");
  EXPECT_STREQ(LanguageCode(CHEROKEE), "chr");
  EXPECT_STREQ(LanguageCode(CHINESE_T), "zh-TW");
  EXPECT_STREQ(LanguageCode(HEBREW), "iw");
  // The fallback code keeps its leading space, so the expected string must include it.
  EXPECT_STREQ(LanguageCode(static_cast<Language>(183)),
               " invalid_language_code");
  EXPECT_STREQ(LanguageCode(static_cast<Language>(-7)),
               " invalid_language_code");
}

enum Lookup { kName, kCode, kCodeOrName };

struct LookupCase {
  Lookup lookup;
  std::string query;
  bool found;
  int language;
};

TEST(LanguagesTest, Lookups) {
  // "GA" is a name of row 167 but also a code of row 30, so the combined lookup, which tries codes
  // first, returns 30. A trailing space, an empty query, a 9-byte code and a NUL at either end all
  // fail with 26.
  const LookupCase cases[] = {
      {kName, "japanese", true, 8},
      {kName, "JAPANESE", true, 8},
      {kName, "Japanese", true, 8},
      {kName, "Unknown", true, 26},
      {kName, "UNKNOWN_LANGUAGE", true, 26},
      {kName, "hatian_creole", true, 139},
      {kName, "HAITIAN_CREOLE", true, 139},
      {kName, "Quechau", true, 118},
      {kName, "chinese_t", true, 69},
      {kName, "ChineseT", true, 69},
      {kName, "GA", true, 167},
      {kName, "XX", false, 26},
      {kName, "", false, 26},
      {kName, "ENGLISH ", false, 26},
      {kCodeOrName, "GA", true, 30},
      {kCodeOrName, "ENGLISH", true, 0},
      {kCodeOrName, "nope", false, 26},
      {kCode, "zh_TW", true, 69},
      {kCode, "ZH-tw", true, 69},
      {kCode, "zh-tw", true, 69},
      {kCode, "he", true, 6},
      {kCode, "iw", true, 6},
      {kCode, "nb", true, 10},
      {kCode, "zh-CN", true, 16},
      {kCode, "fil", true, 32},
      {kCode, "in", true, 38},
      {kCode, "jv", true, 48},
      {kCode, "ji", true, 91},
      {kCode, "sr_latn", true, 92},
      {kCode, "ro-MD", true, 116},
      {kCode, "lif", true, 109},
      {kCode, "sit-NP", true, 109},
      {kCode, "mul", true, 25},
      {kCode, "und", true, 26},
      {kCode, "un", true, 26},
      {kCode, "XX", false, 26},
      {kCode, "", false, 26},
      {kCode, "ENGLISH", false, 26},
      {kCode, "en-US-abc", false, 26},  // 9 bytes: too long for a code
      {kCode, std::string("\0en", 3), false, 26},
      {kCode, std::string("en\0", 3), false, 26},
  };
  for (const LookupCase& c : cases) {
    // 77 is only a seed: every case, failed ones included, expects the lookup to overwrite it.
    Language out = static_cast<Language>(77);
    bool found = false;
    switch (c.lookup) {
      case kName: found = LanguageFromName(c.query, &out); break;
      case kCode: found = LanguageFromCode(c.query, &out); break;
      case kCodeOrName: found = LanguageFromCodeOrName(c.query, &out); break;
    }
    EXPECT_EQ(found, c.found) << c.lookup << " '" << c.query << "'";
    EXPECT_EQ(out, c.language) << c.lookup << " '" << c.query << "'";
  }
}

TEST(LanguagesTest, EndRowIsNoLanguage) {
  // The end row holds "XX" as name and as other code, yet the cases above reject "XX" as both, so
  // this row is never reachable by lookup.
  EXPECT_STREQ(kLanguageTable[kNumLanguages].name, "XX");
  EXPECT_EQ(kLanguageTable[kNumLanguages].code, nullptr);
  EXPECT_STREQ(kLanguageTable[kNumLanguages].other, "XX");
}

}  // namespace
}  // namespace languages
}  // namespace i18n
