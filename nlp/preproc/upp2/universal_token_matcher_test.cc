/*
 * Checks UniversalTokenMatcher against the built-in list and small inline lists: the entry count,
 * case folding next to case-sensitive entries, the language filter, replacement on reload and the
 * fatal errors for malformed lines.
 */
#include "nlp/preproc/upp2/universal_token_matcher.h"

#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "nlp/preproc/upp2/universal_token_list.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

TEST(UniversalTokenMatcherTest, BuiltInList) {
  UniversalTokenMatcher matcher;
  matcher.Load(UniversalTokenListText());
  EXPECT_EQ(matcher.size(), 156u);
  struct Case {
    const char* text;
    bool match;
  } cases[] = {{"Mr.", true},  {"mr.", false}, {"MR.", false}, {"ETC.", true}, {"Etc.", true},
               {"Dr", false},  {"Z.", true},   {"z.", false}, {"Я.", true},   {"Ы.", false},
               {":-)", true},  {"...", true},  {"Mär.", true}, {"Г.", true},  {"usw.", true}};
  // Match(text) uses UNKNOWN_LANGUAGE, so these results turn only on the key and the
  // case-sensitive byte check.
  for (const Case& c : cases) EXPECT_EQ(matcher.Match(c.text), c.match) << c.text;
  // "dvs." is admitted for Romanian but not for German, while UNKNOWN_LANGUAGE admits every
  // language.
  EXPECT_TRUE(matcher.Match(i18n::languages::ROMANIAN, "dvs."));
  EXPECT_FALSE(matcher.Match(i18n::languages::GERMAN, "dvs."));
  EXPECT_TRUE(matcher.Match(i18n::languages::UNKNOWN_LANGUAGE, "dvs."));
}

TEST(UniversalTokenMatcherTest, LoadReplacesAndReadsOptions) {
  UniversalTokenMatcher matcher;
  // The comment and blank lines are skipped; "de" is accepted as a language code, tabs separate
  // fields, TRUE parses as a boolean and the fourth field "extra" is ignored.
  matcher.Load("# comment\n\nENGLISH foo\nde\tBar\tis_case_sensitive=TRUE  extra\n");
  EXPECT_EQ(matcher.size(), 2u);
  // "foo" has no options, so it is case-insensitive and "FOO" reaches it through the normalised
  // key.
  EXPECT_TRUE(matcher.Match("FOO"));
  EXPECT_TRUE(matcher.Match("Bar"));
  EXPECT_FALSE(matcher.Match("bar"));
  matcher.Load("ENGLISH baz\n");
  // After the second Load "foo" is gone: entries are replaced, not added.
  EXPECT_FALSE(matcher.Match("foo"));
}

TEST(UniversalTokenMatcherDeathTest, MalformedListsAreFatal) {
  UniversalTokenMatcher matcher;
  // Each list stops at a different check: too few fields, an unknown language, an unknown option,
  // and a value that is not a boolean.
  EXPECT_DEATH(matcher.Load("ENGLISH\n"), "Could not parse 'ENGLISH'");
  EXPECT_DEATH(matcher.Load("NOLANGUAGE foo\n"), "Could not parse 'NOLANGUAGE'");
  EXPECT_DEATH(matcher.Load("ENGLISH foo bar=1\n"), "Unknown option: bar");
  EXPECT_DEATH(matcher.Load("ENGLISH foo is_case_sensitive=maybe\n"), "strings::safe_strtob");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
