/*
 * Tests the script override table's parser and built-in contents, GetUnicodeScript's layered
 * lookup, the language guess, IsSameScript, and SplitScriptRuns' cutting of tokens into runs of
 * one writing system. The run tests build token lists with byte offsets and check that the pieces
 * keep them and that fixed tokens pass through uncut.
 */
#include "nlp/preproc/upp2/unicode_scripts.h"

#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "nlp/preproc/upp2/script_override_table.h"
#include "nlp/preproc/upp2/script_runs.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// The token's text form without log escaping.
std::string Describe(const UniversalPreprocToken& t) {
  return absl::StrCat(t.text, "\t", t.begin, "\t", t.end, "\t", t.is_fixed ? "true" : "false");
}

// Pins the built-in table's size and checks that every entry is a known script inside the range
// the block table covers.
TEST(ScriptOverrideTableTest, BuiltInTableHasItsCodePointsAndKnownScripts) {
  const ScriptOverrideMap map = BuildScriptOverrideMap();
  EXPECT_EQ(map.size(), 4484u);
  for (const auto& entry : map) {
    ASSERT_LT(entry.second, UScript_NUM_SCRIPTS) << std::hex << entry.first;
    ASSERT_LT(entry.first, 0x10000);
    ASSERT_GE(entry.first, 0x80);  // GetUnicodeScript answers ASCII before the map
  }
  EXPECT_EQ(map.at(0x0250), UScript_Common);  // IPA letter, Latin in the Unicode data
  EXPECT_EQ(map.at(0x3005), UScript_Common);
  EXPECT_EQ(map.at(0x30FC), UScript_Katakana);
  EXPECT_EQ(map.count(0xFFE0), 0u);
}

// Blank and "#" lines are skipped; the second column is the script stored; a "first..last" range
// is inclusive, so 0100..0102 adds three entries and 0041 one, four in all.
TEST(ScriptOverrideTableTest, ParsesSinglesRangesAndComments) {
  const ScriptOverrideMap map =
      BuildScriptOverrideMap("# c\n\n0041\tGreek\tLatin\n0100..0102\t\tThai\t\tLatin\n");
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map.at(0x41), UScript_Greek);
  EXPECT_EQ(map.at(0x100), UScript_Thai);
  EXPECT_EQ(map.at(0x102), UScript_Thai);
}

// A line with too few fields, a bad range bound and a repeated code point each end the process;
// the duplicate is reported in decimal, so 0x0300 appears as 768.
TEST(ScriptOverrideTableDeathTest, MalformedLinesAreFatal) {
  EXPECT_DEATH(BuildScriptOverrideMap("0300\tCommon\n"), "Could not parse '0300\tCommon'");
  EXPECT_DEATH(BuildScriptOverrideMap("0300..zz\tCommon\tLatin\n"),
               "Could not parse range: 0300..zz");
  EXPECT_DEATH(BuildScriptOverrideMap("0300\tCommon\tLatin\n0300\tGreek\tLatin\n"),
               "duplicate key: 768");
}

// The cases exercise each layer: ASCII directly, 0x0250 and 0x30FC through the override map,
// 0x00E9 through ICU from a run marked 1, and 0x20000 through ICU above the table.
TEST(UnicodeScriptsTest, GetUnicodeScript) {
  struct Case {
    char32 cp;
    UnicodeScript script;
  } cases[] = {
      {0, UScript_Common},        {'a', UScript_Latin},        {'5', UScript_Common},
      {0x00E9, UScript_Latin},    {0x0250, UScript_Common},    {0x03B1, UScript_Greek},
      {0x0E01, UScript_Thai},     {0x0E3F, UScript_Thai},      {0x3042, UScript_Hiragana},
      {0x30FC, UScript_Katakana}, {0x4E2D, UScript_Han},       {0xFF21, UScript_Common},
      {0xFF76, UScript_Katakana}, {0x20000, UScript_Han},      {0xAC00, UScript_Hangul},
  };
  for (const Case& c : cases) EXPECT_EQ(GetUnicodeScript(c.cp), c.script) << std::hex << c.cp;
}

TEST(UnicodeScriptsTest, GuessLanguageAndSameScript) {
  EXPECT_EQ(GuessLanguageFromScripts("abc 中国"), i18n::languages::UNKNOWN_LANGUAGE);
  // Han comes first but does not decide; the first kana does.
  EXPECT_EQ(GuessLanguageFromScripts("中国ひらがな"), i18n::languages::JAPANESE);
  // Bopomofo comes before the kana, so the text is guessed as Chinese.
  EXPECT_EQ(GuessLanguageFromScripts("ㄅひ"), i18n::languages::CHINESE);
  EXPECT_EQ(GuessLanguageFromScripts("\xff\xfe"), i18n::languages::UNKNOWN_LANGUAGE);

  EXPECT_TRUE(IsSameScript(UScript_Greek, UScript_Latin));
  EXPECT_TRUE(IsSameScript(UScript_Hiragana, UScript_Han));
  EXPECT_TRUE(IsSameScript(UScript_Common, UScript_Common));
  EXPECT_TRUE(IsSameScript(UScript_Common, UScript_Arabic));
  EXPECT_FALSE(IsSameScript(UScript_Common, UScript_Thai));
  // Han is written without blanks, so Common does not join it.
  EXPECT_FALSE(IsSameScript(UScript_Han, UScript_Common));
  EXPECT_FALSE(IsSameScript(UScript_Arabic, UScript_Latin));
}

// Tokens are laid out as if separated by single spaces: each starts one byte after the previous
// one ends. Only the texts are returned.
std::vector<std::string> RunTexts(const std::vector<std::string>& input) {
  UniversalPreprocTokenList list;
  int32_t offset = 0;
  for (const std::string& text : input) {
    list.emplace_back(text, false, offset, offset + static_cast<int32_t>(text.size()));
    offset += static_cast<int32_t>(text.size()) + 1;
  }
  SplitScriptRuns(&list);
  std::vector<std::string> texts;
  for (const auto& token : list) texts.push_back(token.text);
  return texts;
}

TEST(ScriptRunsTest, CutsWhereTheWritingSystemChanges) {
  using V = std::vector<std::string>;
  // The cut falls after each Han character, so each number stays with the character that follows
  // it.
  EXPECT_EQ(RunTexts({"2019年5月"}), (V{"2019年", "5月"}));
  EXPECT_EQ(RunTexts({"中国123"}), (V{"中国", "123"}));
  EXPECT_EQ(RunTexts({"abc123"}), (V{"abc123"}));
  // Common punctuation joins Latin, so the token stays whole.
  EXPECT_EQ(RunTexts({"abc,def"}), (V{"abc,def"}));
  // Greek and Cyrillic fold to Latin, so the mixed word is one run.
  EXPECT_EQ(RunTexts({"αβγabcпри"}), (V{"αβγabcпри"}));
  EXPECT_EQ(RunTexts({"ภาษา."}), (V{"ภาษา."}));
  // Latin and Arabic do not fold together, so the token is cut where the script changes.
  EXPECT_EQ(RunTexts({"abcمرحبا"}), (V{"abc", "مرحبا"}));
  EXPECT_EQ(RunTexts({"時々"}), (V{"時々"}));
  // The run script carries over from the previous token.
  EXPECT_EQ(RunTexts({"中", "123"}), (V{"中", "123"}));
}

// The first token is split by script; the second mixes scripts but is fixed.
TEST(ScriptRunsTest, PiecesKeepOffsetsAndFixedTokensStay) {
  UniversalPreprocTokenList list = {UniversalPreprocToken("中国123", false, 4, 13),
                                    UniversalPreprocToken("x中", true, 14, 18)};
  SplitScriptRuns(&list);
  ASSERT_EQ(list.size(), 3u);
  auto it = list.begin();
  // Offsets are in bytes: the two Han characters take 6 bytes, so the first piece ends at 10 and
  // "123" covers 10 to 13.
  EXPECT_EQ(Describe(*it++), "中国\t4\t10\tfalse");
  EXPECT_EQ(Describe(*it++), "123\t10\t13\tfalse");
  EXPECT_EQ(Describe(*it++), "x中\t14\t18\ttrue");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
