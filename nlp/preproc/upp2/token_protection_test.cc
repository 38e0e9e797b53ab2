/*
 * Tests the two token-protection steps through a fixture that loads the universal token list into
 * a matcher and feeds one-token lists to SplitMarkupTags and ProtectToken. Results are compared as
 * tab-separated text, begin, end and fixed flag, so each expectation checks the piece boundaries,
 * the byte offsets and the flag in one string.
 */
#include "nlp/preproc/upp2/token_protection.h"

#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "nlp/preproc/upp2/universal_token_list.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// The token's text form without log escaping.
std::string Describe(const UniversalPreprocToken& t) {
  // Fields are joined by tabs with the flag spelled out, so "x\t0\t1\tfalse" reads as text "x",
  // bytes 0 to 1, not fixed.
  return absl::StrCat(t.text, "\t", t.begin, "\t", t.end, "\t", t.is_fixed ? "true" : "false");
}

class TokenProtectionTest : public ::testing::Test {
 protected:
  // matcher_ is declared before protection_, so it exists when its address is taken; the list is
  // loaded here, before any test calls into protection_.
  TokenProtectionTest() : protection_(&matcher_) { matcher_.Load(UniversalTokenListText()); }

  // The tokens after the tag split of one token, in their text form.
  std::vector<std::string> Split(const std::string& text) {
    // A token built from text alone starts at offset 0 and is not fixed, which is what the
    // expected offsets below rely on.
    UniversalPreprocTokenList list = {UniversalPreprocToken(text)};
    protection_.SplitMarkupTags(&list);
    std::vector<std::string> out;
    for (const auto& token : list) out.push_back(Describe(token));
    return out;
  }

  // Whether ProtectToken fixes `text`, as the last token or followed by one.
  bool Fixed(const std::string& text, bool last = true) {
    UniversalPreprocTokenList list = {UniversalPreprocToken(text)};
    // A following token is needed because the ordinal rule fixes "<digits>." only when it is not
    // the last token.
    if (!last) list.emplace_back("next");
    protection_.ProtectToken(list, list.begin());
    return list.front().is_fixed;
  }

  UniversalTokenMatcher matcher_;
  TokenProtection protection_;
};

TEST_F(TokenProtectionTest, SplitsOnlyATagsAndBrTags) {
  using V = std::vector<std::string>;
  // The tag takes bytes 1 to 5 and is fixed; the text on each side keeps its offsets and the
  // input's unfixed flag.
  EXPECT_EQ(Split("x<br>y"), (V{"x\t0\t1\tfalse", "<br>\t1\t5\ttrue", "y\t5\t6\tfalse"}));
  EXPECT_EQ(Split("<br/>"), (V{"<br/>\t0\t5\ttrue"}));
  EXPECT_EQ(Split("</BR>"), (V{"</BR>\t0\t5\ttrue"}));
  // Tags other than "a" and "br" are left inside the text, so the token stays whole.
  EXPECT_EQ(Split("<b>x</b>"), (V{"<b>x</b>\t0\t8\tfalse"}));
  EXPECT_EQ(Split("<abc>x"), (V{"<abc>x\t0\t6\tfalse"}));
  // The quoted space inside the attribute does not end the tag, "see " keeps its trailing space,
  // and the final " " is dropped because it holds only white space.
  EXPECT_EQ(Split("see <a href=\"x y\">here</a> "),
            (V{"see \t0\t4\tfalse", "<a href=\"x y\">\t4\t18\ttrue", "here\t18\t22\tfalse",
               "</a>\t22\t26\ttrue"}));
  // Loose angle brackets with spaces are not a tag, so nothing is cut.
  EXPECT_EQ(Split("a < b > c"), (V{"a < b > c\t0\t9\tfalse"}));

  // An input token that is already fixed is never split, even though it holds a "br" tag.
  UniversalPreprocTokenList fixed = {UniversalPreprocToken("x<br>", true, 0, 5)};
  protection_.SplitMarkupTags(&fixed);
  EXPECT_EQ(fixed.size(), 1u);
}

// Each case gives the text, whether it is the last token, and whether ProtectToken must fix it;
// "12." shows the last-token rule, and the trailing comma on the URL shows the punctuation rule.
TEST_F(TokenProtectionTest, ProtectionRules) {
  struct Case {
    const char* text;
    bool last;
    bool fixed;
  } cases[] = {
      {"x", true, true},            {"\u4E2D", true, true},       {"hello_1", true, true},
      {"héllo", true, false},       {"3.14", true, true},         {"-1,000.5+", true, true},
      {"1/2/3", true, true},        {"12:30:15", true, true},     {"12:345", true, false},
      {"(555)123-4567", true, true}, {"+1(555)ABC-DEFG", true, true},
      {"12.", false, true},         {"12.", true, false},         {"Mr.", true, true},
      {"U.S.", true, true},         {"word.", true, false},       {"ETC.", true, true},
      {"www.example.com", true, true}, {"www.example.com,", true, false},
      {"john@example.com", true, true}, {"#hash_tag", true, true}, {"@handle", true, true},
      {"#123", true, false},        {"#tag1", true, false},       {"a,b", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Fixed(c.text, c.last), c.fixed) << c.text;
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
