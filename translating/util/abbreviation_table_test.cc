/*
 * Tests the compiled-in abbreviation list and the AbbreviationTable built from it. One test checks
 * the list's text: its header, its rows of two tab-separated fields, unique rows, final periods,
 * and the order of its language groups. Another maps each group's code to its language. The rest
 * check lookups and counts per language, the parsing of comment and blank lines, and the fatal
 * checks on malformed input. kCodes and kLanguages are parallel arrays that several tests share.
 */
#include "translating/util/abbreviation_table.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "i18n/languages/internal/languages.h"
#include "translating/util/abbreviation_list.h"

namespace translating {
namespace {

using i18n::languages::Language;

// The language codes in the order their row groups appear in the list; kLanguages[i] is the
// language of kCodes[i].
const char* const kCodes[] = {"be", "bg", "cs", "da", "de", "el", "en", "es", "fi",
                              "fr", "hi", "hr", "hu", "it", "nl", "no", "pl", "pt",
                              "ro", "ru", "sq", "sv", "ta", "te", "th", "uk", "un"};
const Language kLanguages[] = {
    i18n::languages::BELARUSIAN, i18n::languages::BULGARIAN, i18n::languages::CZECH,
    i18n::languages::DANISH, i18n::languages::GERMAN, i18n::languages::GREEK,
    i18n::languages::ENGLISH, i18n::languages::SPANISH, i18n::languages::FINNISH,
    i18n::languages::FRENCH, i18n::languages::HINDI, i18n::languages::CROATIAN,
    i18n::languages::HUNGARIAN, i18n::languages::ITALIAN, i18n::languages::DUTCH,
    i18n::languages::NORWEGIAN, i18n::languages::POLISH, i18n::languages::PORTUGUESE,
    i18n::languages::ROMANIAN, i18n::languages::RUSSIAN, i18n::languages::ALBANIAN,
    i18n::languages::SWEDISH, i18n::languages::TAMIL, i18n::languages::TELUGU,
    i18n::languages::THAI, i18n::languages::UKRAINIAN, i18n::languages::UNKNOWN_LANGUAGE};

TEST(AbbreviationListTest, FormatInvariants) {
  const absl::string_view list(kAbbreviationList, kAbbreviationListSize);
  // Equal lengths mean the list holds no NUL byte before its end.
  ASSERT_EQ(std::strlen(kAbbreviationList), static_cast<size_t>(kAbbreviationListSize));
  ASSERT_EQ(list.front(), '\n');
  ASSERT_EQ(list.back(), '\n');
  // Dropping the leading newline makes the header the first lines; the trailing newline leaves an
  // empty last element, removed next.
  std::vector<absl::string_view> lines = absl::StrSplit(list.substr(1), '\n');
  lines.pop_back();  // after the final newline
  const std::vector<std::string> header = {
      "#" + std::string(76, '-'),
      "# Abbreviation list for the sentence splitter. The format is as follows", "#",
      "#  LANGUAGE\tabbreviation", "#"};
  // Requires at least one row after the five header lines.
  ASSERT_GT(lines.size(), header.size());
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[i], header[i]);

  std::set<std::pair<std::string, std::string>> seen;
  std::vector<std::string> code_order;
  for (size_t i = header.size(); i < lines.size(); ++i) {
    const absl::string_view line = lines[i];
    std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    ASSERT_EQ(fields.size(), 2u) << line;
    EXPECT_FALSE(fields[1].empty()) << line;
    // No space anywhere in a row, so the tab is the only separator in the compiled list.
    EXPECT_EQ(line.find(' '), absl::string_view::npos) << line;
    // Duplicates are judged on the pair, so the same abbreviation under two codes is allowed.
    EXPECT_TRUE(seen.emplace(std::string(fields[0]), std::string(fields[1])).second) << line;
    // Only Dutch and unknown-language rows may lack the final period.
    if (fields[0] != "nl" && fields[0] != "un") EXPECT_EQ(fields[1].back(), '.') << line;
    // A code is recorded only when it differs from the previous row's. A code that comes back
    // after another group is therefore recorded twice and fails the comparison with kCodes.
    if (code_order.empty() || code_order.back() != fields[0]) {
      code_order.emplace_back(fields[0]);
    }
  }
  // Every code once, grouped, in the fixed order.
  EXPECT_EQ(code_order, std::vector<std::string>(std::begin(kCodes), std::end(kCodes)));
}

TEST(AbbreviationListTest, CodesResolveToTheirLanguages) {
  for (size_t i = 0; i < std::size(kCodes); ++i) {
    Language lang;
    // Uses the same lookup whose failure is fatal in ParseAbbreviationList, so every code in the
    // list must resolve.
    ASSERT_TRUE(i18n::languages::LanguageFromCodeOrName(kCodes[i], &lang)) << kCodes[i];
    EXPECT_EQ(lang, kLanguages[i]) << kCodes[i];
  }
}

TEST(AbbreviationListTest, NamedExamplesAreListed) {
  AbbreviationTable table;
  table.ParseAbbreviationList(absl::string_view(kAbbreviationList, kAbbreviationListSize));
  const std::pair<Language, const char*> present[] = {
      {i18n::languages::ENGLISH, "Dr."},      {i18n::languages::ENGLISH, "Mr."},
      {i18n::languages::ENGLISH, "Jan."},     {i18n::languages::ENGLISH, "Calif."},
      {i18n::languages::ENGLISH, "vs."},      {i18n::languages::ENGLISH, "i.e."},
      {i18n::languages::ENGLISH, "a.k.a."},   {i18n::languages::ENGLISH, "U.S.A."},
      {i18n::languages::GERMAN, "Abschn."},   {i18n::languages::GERMAN, "-str."},
      {i18n::languages::CZECH, "\xC5\xA1k."}, {i18n::languages::DANISH, "\xC3\xA5rh."},
      {i18n::languages::SPANISH, "p.ej."},    {i18n::languages::FRENCH, "\xC3\x89.-U."},
      {i18n::languages::UNKNOWN_LANGUAGE, "U.S."}, {i18n::languages::UNKNOWN_LANGUAGE, "a.m"},
      {i18n::languages::UNKNOWN_LANGUAGE, "p.m."},
  };
  for (const auto& [lang, word] : present) {
    EXPECT_TRUE(table.Contains(lang, word)) << lang << " " << word;
  }
  // Every listed language has at least one row.
  for (Language lang : kLanguages) EXPECT_GT(table.Count(lang), 0) << lang;
  // Exact and per language.
  EXPECT_FALSE(table.Contains(i18n::languages::ENGLISH, "Dr"));
  // A German abbreviation is not found under English: lookups are per language.
  EXPECT_FALSE(table.Contains(i18n::languages::ENGLISH, "Abschn."));
  // A language without rows gives false and a count of zero.
  EXPECT_FALSE(table.Contains(i18n::languages::JAPANESE, "Dr."));
  EXPECT_EQ(table.Count(i18n::languages::JAPANESE), 0);
}

TEST(AbbreviationTableTest, ParsesRowsCaseSensitively) {
  AbbreviationTable table;
  // Lines starting with '#' are skipped even when they hold several fields, and blank lines are
  // skipped. The German row shows that spaces also separate the two fields.
  table.ParseAbbreviationList("\n# comment\n\nen\tDr.\nde  z.B.\n#  not a row\n");
  EXPECT_TRUE(table.Contains(i18n::languages::ENGLISH, "Dr."));
  EXPECT_FALSE(table.Contains(i18n::languages::ENGLISH, "dr."));
  EXPECT_TRUE(table.Contains(i18n::languages::GERMAN, "z.B."));
  EXPECT_EQ(table.Count(i18n::languages::ENGLISH), 1);
}

TEST(AbbreviationTableDeathTest, MalformedListsAreFatal) {
  AbbreviationTable table;
  // Each EXPECT_DEATH runs in a child process, so the earlier calls leave no rows behind for the
  // later ones. Three fields fail the size check, and the message quotes the whole line.
  EXPECT_DEATH(table.ParseAbbreviationList("en\tDr.\textra\n"),
               "Check failed: v.size\\(\\) == 2 .*Could not parse 'en\tDr.\textra'");
  EXPECT_DEATH(table.ParseAbbreviationList("en\n"), "Could not parse 'en'");
  // The code field must resolve to a language; the message quotes the code.
  EXPECT_DEATH(table.ParseAbbreviationList("qqq\tDr.\n"),
               "Check failed: LanguageFromCodeOrName\\(v\\[0\\], &lang\\) Could not parse 'qqq'");
  // The second identical row aborts on insertion, and the message prints the entry's word.
  EXPECT_DEATH(table.ParseAbbreviationList("en\tDr.\nen\tDr.\n"),
               "InsertIfNotPresent\\(m, value\\).*duplicate value: Dr.");
}

}  // namespace
}  // namespace translating
