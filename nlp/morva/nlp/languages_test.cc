/*
 * Checks the toolkit's language table against the i18n table entry by entry. It also checks that
 * every name and upper-cased code looks up back to its own entry. A table of lookups covers case,
 * aliases, '_' versus '-', the fallback from code to name, and the UNKNOWN_LANGUAGE result on
 * failure. The last test covers the fatal check for ids outside 0..182.
 */
#include "nlp/morva/nlp/languages.h"

#include <string>

#include "absl/strings/ascii.h"
#include "gtest/gtest.h"
#include "i18n/languages/internal/languages.h"

namespace morva_nlp {
namespace {

TEST(MorvaLanguagesTest, EntriesMatchTheLanguageTable) {
  for (int i = 0; i < Languages::kNumEntries; ++i) {
    const Language l = static_cast<Language>(i);
    EXPECT_EQ(Languages::LanguageName(l), i18n::languages::LanguageName(l));
    EXPECT_EQ(Languages::LanguageCode(l), i18n::languages::LanguageCode(l));
  }
}

TEST(MorvaLanguagesTest, EveryLanguageRoundTrips) {
  for (int i = 0; i < Languages::kNumEntries; ++i) {
    const Language l = static_cast<Language>(i);
    Language found = i18n::languages::ENGLISH;
    EXPECT_TRUE(Languages::LanguageFromName(Languages::LanguageName(l), &found));
    EXPECT_EQ(found, l);
    // Upper-casing the code checks that lookups lowercase the query before searching.
    EXPECT_TRUE(Languages::LanguageFromCode(
        absl::AsciiStrToUpper(Languages::LanguageCode(l)), &found));
    EXPECT_EQ(found, l);
    EXPECT_TRUE(Languages::LanguageFromCodeOrName(Languages::LanguageName(l),
                                                  &found));
  }
}

enum Lookup { kName, kCode, kCodeOrName };

// Says which lookup a case runs, with its query, the expected return value and the id expected in
// *out.
struct LookupCase {
  Lookup lookup;
  std::string query;
  bool found;
  int language;
};

TEST(MorvaLanguagesTest, Lookups) {
  // Failed lookups expect 26, UNKNOWN_LANGUAGE, in *out. "GA" finds 167 as a name but 30 through
  // LanguageFromCodeOrName, because the code lookup runs first. "Unknown" is an entry's name, but
  // "UNKNOWN_LANGUAGE" is not. "zh_TW" fails because '_' is not read as '-'.
  const LookupCase cases[] = {
      {kName, "japanese", true, 8},
      {kName, "JAPANESE", true, 8},
      {kName, "Japanese", true, 8},
      {kName, "Unknown", true, 26},
      {kName, "UNKNOWN_LANGUAGE", false, 26},
      {kName, "HATIAN_CREOLE", false, 26},
      {kName, "QUECHAU", false, 26},
      {kName, "CHINESE_T", true, 69},
      {kName, "GA", true, 167},
      {kName, "", false, 26},
      {kCodeOrName, "GA", true, 30},
      {kCodeOrName, "english", true, 0},
      {kCode, "zh_TW", false, 26},
      {kCode, "zh-tw", true, 69},
      {kCode, "ZH-TW", true, 69},
      {kCode, "he", false, 26},
      {kCode, "iw", true, 6},
      {kCode, "heb", true, 6},
      {kCode, "nb", false, 26},
      {kCode, "zh-CN", false, 26},
      {kCode, "lif", false, 26},
      {kCode, "mul", false, 26},
      {kCode, "und", false, 26},
      {kCode, "un", true, 26},
      {kCode, "ut", true, 25},
      {kCode, "pt-br", true, 82},
      {kCode, "sit-NP", true, 109},
      {kCode, "sr-ME", true, 160},
      {kCode, "XX", false, 26},
      {kCode, "", false, 26},
  };
  for (const LookupCase& c : cases) {
    // *out starts at 77, which no case expects, so checking out proves that every lookup writes
    // it, failures included.
    Language out = static_cast<Language>(77);
    bool found = false;
    switch (c.lookup) {
      case kName: found = Languages::LanguageFromName(c.query, &out); break;
      case kCode: found = Languages::LanguageFromCode(c.query, &out); break;
      case kCodeOrName:
        found = Languages::LanguageFromCodeOrName(c.query, &out);
        break;
    }
    EXPECT_EQ(found, c.found) << c.lookup << " '" << c.query << "'";
    EXPECT_EQ(out, c.language) << c.lookup << " '" << c.query << "'";
  }
  EXPECT_EQ(Languages::LanguageCode(i18n::languages::CHINESE_T), "zh-TW");
  EXPECT_EQ(Languages::LanguageCode(i18n::languages::HEBREW), "iw");
}

TEST(MorvaLanguagesDeathTest, ValuesOutsideTheTable) {
  // 183 is one past the last id, and CHECK_LT prints both operands.
  EXPECT_DEATH(Languages::LanguageName(static_cast<Language>(183)),
               "Check failed: l < kNumEntries \\(183 vs. 183\\)");
  // EntryIndex takes uint32_t, so -1 becomes 4294967295 and fails the same check.
  EXPECT_DEATH(Languages::LanguageCode(static_cast<Language>(-1)),
               "Check failed: l < kNumEntries");
}

}  // namespace
}  // namespace morva_nlp
