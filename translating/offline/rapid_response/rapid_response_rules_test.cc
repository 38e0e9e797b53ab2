// The three rule sets, built from rule files serialised here.
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/rapid_response/rapid_response_rules.pb.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"

namespace translating::offline {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;

// Writes word-count rules first, then pattern rules, then `unset` rules with no case set, which
// Load only warns about.
std::string FallbackFile(const std::vector<int>& max_words,
                         const std::vector<std::pair<std::string, bool>>& patterns,
                         int unset = 0) {
  FallbackToPBRules rules;
  for (int n : max_words) rules.add_rules()->set_max_src_words(n);
  for (const auto& [pattern, exact] : patterns) {
    auto* rule = rules.add_rules()->mutable_sub_str_match_rule();
    rule->set_source_pattern(pattern);
    rule->set_exact_match(exact);
  }
  for (int i = 0; i < unset; ++i) rules.add_rules();
  return rules.SerializeAsString();
}

TEST(FallbackToPBRuleSetTest, WordCountsAndPatterns) {
  const FallbackToPBRuleSet rules(FallbackFile({3}, {{"hello world", true}, {"xyz", false}}));
  ASSERT_TRUE(rules.ok());
  EXPECT_TRUE(rules.Matches("one two three"));
  EXPECT_FALSE(rules.Matches("one two three four"));
  EXPECT_TRUE(rules.Matches("one  two"));  // two spaces: three pieces
  // Three spaces make four pieces, over the limit of 3.
  EXPECT_FALSE(rules.Matches("one   two"));
  // Patterns meet the normalised sentence (n4m folds case).
  EXPECT_TRUE(rules.Matches("Hello World"));
  // The exact pattern must equal the whole sentence, so a sentence that merely contains it does
  // not match.
  EXPECT_FALSE(rules.Matches("well hello world there"));
  // A substring pattern may sit inside a word.
  EXPECT_TRUE(rules.Matches("this is the abxyzcd word"));
  EXPECT_FALSE(rules.Matches("this is not a match"));

  // Two word-count rules keep the larger limit.
  const FallbackToPBRuleSet max_of_two(FallbackFile({2, 5}, {}));
  EXPECT_EQ(max_of_two.max_src_words(), 5);
  // An empty string parses as a message with no rules, so ok() is true and no text matches.
  const FallbackToPBRuleSet empty("");
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(empty.Matches("a"));
}

TEST(FallbackToPBRuleSetTest, LoadFailuresAndUnsetRules) {
  ::testing::internal::CaptureStderr();
  // The rule with no case set only warns, and the pattern rule beside it is still stored.
  const FallbackToPBRuleSet unset(FallbackFile({}, {{"p", true}}, 1));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Rule not set."));
  EXPECT_TRUE(unset.ok());
  EXPECT_THAT(unset.exact_patterns(), ElementsAre("p"));

  // Each file stops Load early. The expected text is the logged check message, matched as a
  // substring.
  const struct {
    std::string file;
    const char* message;
  } cases[] = {
      {FallbackFile({}, {{"", false}}), "!pattern.empty()"},
      {FallbackFile({0}, {}), "rule.max_src_words() > 0"},
      {FallbackFile({-2}, {}), "rule.max_src_words() > 0"},
      {"\x0a\x05\x0a", "fallback_rules_pb.ParseFromString(fallback_rules_str)"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(FallbackToPBRuleSet(c.file).ok()) << c.message;
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.message));
  }
}

std::string NmtFile(const std::vector<NMTRapidResponseRule>& list) {
  NMTRapidResponseRules rules;
  for (const NMTRapidResponseRule& r : list) *rules.add_rules() = r;
  return rules.SerializeAsString();
}

NMTRapidResponseRule Rule(const std::string& source, const std::string& bad,
                          const std::string& good, float threshold) {
  NMTRapidResponseRule rule;
  rule.set_source(source);
  rule.set_bad_target(bad);
  rule.set_good_target(good);
  rule.set_attention_threshold(threshold);
  return rule;
}

// Each file holds one invalid rule. The file still parses, so ok() stays true and the compiled
// list is empty. A threshold just above 1.0 is dropped.
TEST(NmtRapidResponseRuleSetTest, CompilesAndSkipsRules) {
  const struct {
    NMTRapidResponseRule rule;
    const char* warning;
  } skipped[] = {
      {Rule("", "b", "g", 0.5f), "Rule ignored: source is empty."},
      {Rule("s", "", "g", 0.5f), "Rule ignored: bad target is empty."},
      {Rule("s", "b", "", 0.5f), "Rule ignored: good target is empty."},
      {Rule("s", "b", "g", 1.0001f), "Rule ignored: attent threshold is greater than 1.0."},
  };
  for (const auto& c : skipped) {
    ::testing::internal::CaptureStderr();
    const NmtRapidResponseRuleSet rules(NmtFile({c.rule}));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.warning));
    EXPECT_TRUE(rules.ok());
    EXPECT_TRUE(rules.rules().empty());
  }
  const NmtRapidResponseRuleSet rules(NmtFile({Rule("s", "bad", "Very Bad Thing", 1.0f)}));
  ASSERT_EQ(rules.rules().size(), 1u);
  // A threshold of exactly 1.0 is kept. Only the good target is normalised at load time.
  EXPECT_EQ(rules.rules()[0].normalized_good_target, "very bad thing");
  EXPECT_TRUE(rules.rules()[0].good_contains_bad);
  // A byte string that does not parse as a message makes ok() false.
  EXPECT_FALSE(NmtRapidResponseRuleSet("\xff").ok());
}

TEST(NmtRapidResponseRuleSetTest, PhraseMatch) {
  const std::vector<std::string> xyz = {"x", "y", "z"};
  // Traced as "x" then remainder "y z", "y" then " z" with its space skipped, and "z" ending the
  // phrase after token 3.
  EXPECT_EQ(PhraseMatch("xy z", xyz, 0), 3);
  // Runs of spaces between words are skipped.
  EXPECT_EQ(PhraseMatch("x   y", xyz, 0), 2);
  // A match may start past index 0, and the end index is absolute.
  EXPECT_EQ(PhraseMatch("y", xyz, 1), 2);
  EXPECT_EQ(PhraseMatch("", xyz, 0), -1);
  EXPECT_EQ(PhraseMatch("x y z w", xyz, 0), -1);  // runs out of tokens
  // Token "yz" is not a prefix of the remaining "y".
  EXPECT_EQ(PhraseMatch("x y", {"x", "yz"}, 0), -1);
}

// The bad target "river side" covers tokens 1 to 3, whose weights 0.75 and 0.25 score (0.75 +
// 0.25) / 2 = 0.5. The score reaches threshold 0.5 but not 0.5001.
TEST(NmtRapidResponseRuleSetTest, ReplacesAtTheThresholdAndMergesColumns) {
  const std::vector<std::string> source = {"Bank"};
  for (float threshold : {0.5f, 0.5001f}) {
    const NmtRapidResponseRuleSet rules(NmtFile({Rule("bank", "river side", "Bank", threshold)}));
    DecodeOut out;
    out.tokens = {"the", "River", "side", "!"};
    out.align_prob = {{0.0f, 0.75f, 0.25f, 0.1f}};
    const bool changed = rules.Apply(source.data(), 1, &out);
    if (threshold == 0.5f) {
      EXPECT_TRUE(changed);
      EXPECT_THAT(out.tokens, ElementsAre("the", "Bank", "!"));
      // The merged column holds 0.5, and the trailing 0.1 moves to index 2.
      EXPECT_THAT(out.align_prob[0], ElementsAre(0.0f, FloatEq(0.5f), FloatEq(0.1f)));
    } else {
      EXPECT_FALSE(changed);
      EXPECT_EQ(out.tokens.size(), 4u);
    }
  }
}

TEST(NmtRapidResponseRuleSetTest, SpansRowsAndGoodOccurrences) {
  // The source phrase spans two words; both rows add to the score.
  const NmtRapidResponseRuleSet rules(
      NmtFile({Rule("new york", "neu", "New York", 0.6f), Rule("a", "b", "a b c", 0.1f)}));
  const std::vector<std::string> source = {"in", "New", "York"};
  DecodeOut out;
  out.tokens = {"in", "neu", "york"};
  // "new york" is source span (1, 3). "neu" at token 1 scores 0.3 + 0.3 = 0.6, equal to the
  // threshold; the second rule's source "a" does not occur.
  out.align_prob = {{1, 0, 0}, {0, 0.3f, 0}, {0, 0.3f, 1}};
  EXPECT_TRUE(rules.Apply(source.data(), 3, &out));
  EXPECT_THAT(out.tokens, ElementsAre("in", "New York", "york"));

  // The bad target inside an occurrence of the good target stays.
  const std::vector<std::string> a = {"a"};
  DecodeOut inside;
  // For the rule with source "a" and good target "a b c", the "b" at index 1 lies inside the span
  // (0, 3) of "a b c" and is kept. The "b" at index 3 scores 1 and is replaced.
  inside.tokens = {"a", "b", "c", "b"};
  inside.align_prob = {{1, 1, 1, 1}};
  EXPECT_TRUE(rules.Apply(a.data(), 1, &inside));
  EXPECT_THAT(inside.tokens, ElementsAre("a", "b", "c", "a b c"));
  // No source match: nothing happens.
  const std::vector<std::string> other = {"q"};
  DecodeOut untouched;
  untouched.tokens = {"b"};
  untouched.align_prob = {{1}};
  // Source "q" matches no rule source, so Apply returns false. A set with no rules returns false
  // before any check.
  EXPECT_FALSE(rules.Apply(other.data(), 1, &untouched));
  EXPECT_FALSE(NmtRapidResponseRuleSet("").Apply(other.data(), 1, &untouched));
}

// Two rows for one source word, then a row of two entries for one token, each trip a fatal shape
// check.
TEST(NmtRapidResponseRuleSetDeathTest, ShapesAreInvariants) {
  const NmtRapidResponseRuleSet rules(NmtFile({Rule("a", "b", "c", 0.1f)}));
  const std::vector<std::string> source = {"a"};
  DecodeOut out;
  out.tokens = {"b"};
  out.align_prob = {{1}, {1}};
  EXPECT_DEATH(rules.Apply(source.data(), 1, &out), "target->align_prob.size\\(\\) == source.size\\(\\)");
  out.align_prob = {{1, 2}};
  EXPECT_DEATH(rules.Apply(source.data(), 1, &out), "row.size\\(\\) == target->tokens.size\\(\\)");
  EXPECT_DEATH(PhraseMatch("x", {"x"}, -1), "Check failed: start_idx >= 0");
}

std::string SttFile(const std::vector<std::pair<std::string, std::string>>& pairs) {
  STTRapidResponseRules rules;
  for (const auto& [source, target] : pairs) {
    auto* rule = rules.add_rules();
    rule->set_source(source);
    rule->set_target(target);
  }
  return rules.SerializeAsString();
}

// Lookup compares bytes exactly: a trailing space or a different case misses and leaves target as
// it was.
TEST(SttRapidResponseRuleSetTest, WholeTextLookups) {
  const SttRapidResponseRuleSet rules(SttFile({{"good night", "gute Nacht"}, {"hi", "hallo"}}));
  ASSERT_TRUE(rules.ok());
  std::string target = "unchanged";
  EXPECT_TRUE(rules.Lookup("good night", &target));
  EXPECT_EQ(target, "gute Nacht");
  target = "unchanged";
  EXPECT_FALSE(rules.Lookup("good night ", &target));
  EXPECT_FALSE(rules.Lookup("Good night", &target));
  EXPECT_EQ(target, "unchanged");
}

TEST(SttRapidResponseRuleSetTest, DuplicateSourcesAndBadFilesFail) {
  ::testing::internal::CaptureStderr();
  // A repeated source fails the load, and the log names the repeated source.
  EXPECT_FALSE(SttRapidResponseRuleSet(SttFile({{"hi", "a"}, {"hi", "b"}})).ok());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("rules_.emplace(rule.source(), rule.target()).second "
                        "Duplication of source: hi"));
  ::testing::internal::CaptureStderr();
  // A string field that is not valid UTF-8 fails the parse.
  EXPECT_FALSE(SttRapidResponseRuleSet(std::string("\x0a\x03\x0a\x01\xff", 5)).ok());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("stt_rr_rules.ParseFromString(stt_rr_rules_str)"));
  // Unknown fields are kept, not rejected.
  EXPECT_TRUE(SttRapidResponseRuleSet(std::string("\x10\x01", 2)).ok());
}

// target is checked before the search, so even a set with no rules dies on null.
TEST(SttRapidResponseRuleSetDeathTest, NullTarget) {
  const SttRapidResponseRuleSet rules("");
  EXPECT_DEATH(rules.Lookup("x", nullptr), "target");
}

}  // namespace
}  // namespace translating::offline
