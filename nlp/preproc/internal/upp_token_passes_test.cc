/*
 * Tests the three token passes and PostNormalizeText through a compact description of each result,
 * and tests StripTamilEndings on whole strings. Start offsets are set away from zero so that the
 * begin and end arithmetic is checked.
 */
#include "nlp/preproc/internal/upp_token_passes.h"

#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "nlp/preproc/internal/tamil_ending_stripping.h"

namespace nlp {
namespace {

using universal_preprocessor::UniversalPreprocToken;

// "text@begin-end#group" per token.
std::string Describe(const UppTokens& tokens, const std::vector<int32_t>& groups) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < tokens.size(); ++i) {
    parts.push_back(absl::StrCat(tokens[i].text, "@", tokens[i].begin, "-", tokens[i].end,
                                 groups.empty() ? "" : absl::StrCat("#", groups[i])));
  }
  return absl::StrJoin(parts, " ");
}

// Builds one fresh token whose end is begin plus its byte length.
UppTokens One(const std::string& text, int32_t begin) {
  return {UniversalPreprocToken(text, false, begin, begin + static_cast<int32_t>(text.size()))};
}

TEST(SplitHyphenatedTokensTest, SplitsWordsButNotAddressesOrRanges) {
  struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"well-known", "well@3-7#5 -@7-8#5 known@8-13#5"},
      {"-", "--@3-4#5"},
      {"10-20", "10-20@3-8#5"},
      {"www.my-site.com", "www.my-site.com@3-18#5"},
      {"my-site.com.", "my@3-5#5 -@5-6#5 site.com.@6-15#5"},
      {"plain", "plain@3-8#5"},
  };
  for (const auto& c : cases) {
    UppTokens tokens = One(c.text, 3);
    std::vector<int32_t> groups = {5};
    SplitHyphenatedTokens(&tokens, &groups);
    EXPECT_EQ(Describe(tokens, groups), c.expected) << c.text;
  }
  UppTokens tokens = One("a-b", 0);
  std::vector<int32_t> no_groups;
  SplitHyphenatedTokens(&tokens, &no_groups);
  EXPECT_EQ(Describe(tokens, no_groups), "a@0-1 -@1-2 b@2-3");
}

TEST(SplitTokensAtBlanksTest, OffsetsStayOnTheCallersBytes) {
  struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"a\u1361b", "a@10-11#2 b@14-15#2"},
      {"a\u1361\u1361b", "a\u1361\u1361b@10-18#2"},
      {"\uFEFF", ""},
      {"a\u200Bb\u3000c", "a@10-11#2 b@14-15#2 c@18-19#2"},
      {"a\xFF"
       "b c",
       "a\xFF"
       "b@10-13#2 c@14-15#2"},
      {"x\u1362y", "x\u1362y@10-15#2"},
  };
  for (const auto& c : cases) {
    UppTokens tokens = One(c.text, 10);
    std::vector<int32_t> groups = {2};
    SplitTokensAtBlanks(&tokens, &groups);
    EXPECT_EQ(Describe(tokens, groups), c.expected) << c.text;
  }
}

TEST(PostNormalizeTest, ReplacementsAndDroppedTokens) {
  EXPECT_EQ(PostNormalizeText(i18n::languages::ENGLISH, "a\u2026"), "a...");
  EXPECT_EQ(PostNormalizeText(i18n::languages::JAPANESE, "\u3001\u3002"), ",.");
  EXPECT_EQ(PostNormalizeText(i18n::languages::LAOTHIAN, "\u0EB3\u0EDD"),
            "\u0ECD\u0EB2\u0EAB\u0EA1");
  EXPECT_EQ(PostNormalizeText(i18n::languages::TIBETAN, "\u0F0D\u0F14"), "\u0F0B.\u0F0B,");
  // The replacement rows apply whatever the language, so the Bengali mark U+09F7 becomes "."
  // inside Tamil text too.
  EXPECT_EQ(PostNormalizeText(i18n::languages::TAMIL, "\u0B95\u0BCA\u09F7\u0B94"),
            "\u0B95\u0BC6\u0BBE.\u0B92\u0BD7");
  const std::string tamil = "\u0B95\u0BCD \u0B95";
  // With TAMIL the standalone க் before க is stripped, leaving only the space and க. With ENGLISH
  // nothing is stripped.
  EXPECT_EQ(PostNormalizeText(i18n::languages::TAMIL, tamil), " \u0B95");
  EXPECT_EQ(PostNormalizeText(i18n::languages::ENGLISH, tamil), tamil);

  UppTokens tokens = {UniversalPreprocToken("a", false, 0, 1),
                      UniversalPreprocToken("", false, 2, 3),
                      UniversalPreprocToken("b\u2026", false, 4, 8)};
  std::vector<int32_t> groups = {1, 2, 3};
  PostNormalize(i18n::languages::ENGLISH, &tokens, &groups);
  // The empty token and its group 2 are dropped. "b…" becomes "b...", which is also four bytes,
  // and keeps its 4-8 span.
  EXPECT_EQ(Describe(tokens, groups), "a@0-1#1 b...@4-8#3");
}

TEST(StripTamilEndingsTest, Table) {
  const std::string ka_virama = "\u0B95\u0BCD";
  const std::string word = "\u0BAA\u0BBE" + ka_virama;  // ends in க்
  struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {word + " \u0B95\u0BA3", "\u0BAA\u0BBE \u0B95\u0BA3"},
      {word + " \u0BAA\u0BA3", word + " \u0BAA\u0BA3"},
      {"\u0BA4 " + word, "\u0BA4 " + word},
      {word, word},
      {"", ""},
      {"  a   b  ", "a b"},
  };
  for (const auto& c : cases) {
    // out starts as "junk" to show that StripTamilEndings overwrites it. The cases expect க் to be
    // dropped before a word starting with க but kept before ப or at the end, and spaces to be
    // collapsed and trimmed.
    std::string out = "junk";
    EXPECT_TRUE(StripTamilEndings(c.text, &out));
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace nlp
