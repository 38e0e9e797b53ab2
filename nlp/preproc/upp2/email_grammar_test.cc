/*
 * Table-driven checks of the e-mail grammar. IsGoodEmail must accept or reject whole strings:
 * plain addresses, display names, groups, comments, domain literals and non-ASCII text.
 * MatchEmailRule must report the length of the prefix it matched.
 */
#include "nlp/preproc/upp2/email_grammar.h"

#include <string>

#include "gtest/gtest.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Nesting depth is tested at its edge: four nested comments pass and five fail. The group without
// a closing ';' is rejected.
TEST(EmailGrammarTest, IsGoodEmail) {
  struct Case {
    std::string text;
    bool good;
  } cases[] = {
      {"john.doe@mail.example.com", true},
      {"John Doe <john@example.com>", true},
      {"\"Doe, John\" <john@example.com>", true},
      {"<john@example.com>", true},
      {"Friends: a@example.com, B <b@example.com>;", true},
      {"Friends: a@example.com, b@example.com", false},
      {"Empty:;", true},
      {"john..doe@example.com", false},
      {"john.@example.com", false},
      {".john@example.com", false},
      {"john(comment)@example.com", true},
      {"john@(a(b(c(d))))example.com", true},
      {"john@(a(b(c(d(e)))))example.com", false},
      {"john@[192.168.0.1]", true},
      {"john@example.com trailing", false},
      {"jöhn@exämple.com", true},
      {"\"jö hn\"@example.com", true},
      {"", false},
      {"plainword", false},
      {"a\\", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsGoodEmail(c.text), c.good) << c.text;
}

TEST(EmailGrammarTest, MatchEmailRuleReportsPrefixLengths) {
  EXPECT_EQ(MatchEmailRule("a@b.c rest", 1), 6);  // the blank is trailing CFWS
  EXPECT_EQ(MatchEmailRule("<a@b>", 4), 5);
  EXPECT_EQ(MatchEmailRule("<a@b>", 1), -1);
  EXPECT_EQ(MatchEmailRule("x <a@b>", 2), 7);
  EXPECT_EQ(MatchEmailRule("g:;", 3), 3);
  EXPECT_EQ(MatchEmailRule("a@b", 5), -1);
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
