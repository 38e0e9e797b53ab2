/*
 * Tests ThaiSentenceBreaker through its public calls: a table of ShouldBeBroken cases built from
 * repeated Thai consonants, a death test for an unknown strategy, ContainsLetter on single
 * characters of each covered script, and BreakUnits with and without merging. Piece lengths are
 * chosen on either side of the short limit of 13 code points and the after25ng limit of 8.
 */
#include "nlp/preproc/internal/thai_sentence_breaker.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// n copies of a Thai consonant (U+0E01, three bytes each) followed by tail.
std::string Thai(int n, const std::string& tail = "") {
  // With an ASCII tail the piece has n plus the tail's length in code points. For example,
  // Thai(11, ".") has 12 and is short, while Thai(13) has 13 and is not.
  std::string s;
  for (int i = 0; i < n; ++i) s += "\xE0\xB8\x81";
  return s + tail;
}

struct BreakCase {
  const char* name;
  std::string left;
  std::string right;
  const char* strategy;
  bool expected;
};

// Empty pieces are checked before the strategy, so the unknown "bogus" strategy returns false
// instead of dying. Thai(3, "?") has 4 code points, not more than 8, so after25ng does not break
// even after "?".
TEST(ThaiSentenceBreakerTest, ShouldBeBroken) {
  const std::string long_right = Thai(13);
  const BreakCase cases[] = {
      {"empty left", "", long_right, "noneshort", false},
      {"empty right", Thai(13), "", "noneshort", false},
      {"empty with unknown strategy", "", "x", "bogus", false},
      {"short left ending in period", Thai(11, "."), long_right, "noneshort", false},
      {"short left ending in bang", Thai(11, "!"), long_right, "noneshort", true},
      {"short left without mark", Thai(5), long_right, "noneshort", false},
      {"short right after sentence mark", Thai(20, "."), Thai(2), "noneshort", true},
      {"long pair, left ends in comma", Thai(12, ","), long_right, "noneshort", false},
      {"long pair, left ends in letter", Thai(13), long_right, "noneshort", true},
      {"long pair, left ends in U+005C", Thai(12, "\\"), long_right, "noneshort", true},
      {"long pair, left ends in U+00D7", Thai(12, "\xC3\x97"), long_right, "noneshort", false},
      {"long pair, left ends in U+201C", Thai(12, "\xE2\x80\x9C"), long_right, "noneshort",
       false},
      {"both names: noneshort wins", Thai(11, "."), long_right, "after25ng,noneshort", false},
      {"after25ng: right bracket", Thai(20), "(" + Thai(3), "after25ng", false},
      {"after25ng: 9 code points", Thai(9), Thai(1), "after25ng", true},
      {"after25ng: 8 code points", Thai(8), Thai(1), "after25ng", false},
      {"after25ng: comma", Thai(20, ","), Thai(1), "after25ng", false},
      {"after25ng: short question", Thai(3, "?"), Thai(1), "after25ng", false},
      {"after25ng: long question", Thai(9, "?"), Thai(1), "after25ng", true},
      // A bad byte counts as one space character: 12 letters + 1 = 13 code points.
      {"invalid byte counts once", Thai(12, "\xFF"), long_right, "noneshort", true},
  };
  ThaiSentenceBreaker breaker;
  for (const BreakCase& c : cases) {
    // The case name goes into the failure message, since the cases share one loop.
    EXPECT_EQ(breaker.ShouldBeBroken(c.left, c.right, c.strategy), c.expected) << c.name;
  }
}

// The strategy must contain one of the names as a substring. "none" is a prefix of "noneshort" but
// contains neither name, so the call is fatal.
TEST(ThaiSentenceBreakerDeathTest, UnknownStrategyIsFatal) {
  ThaiSentenceBreaker breaker;
  EXPECT_DEATH(breaker.ShouldBeBroken("a", "b", "none"),
               "Unrecognized Thai reordering strategy: none");
}

// The test expects Thai consonants and U+0E4E, plus the Lao, Khmer and Myanmar characters shown,
// to count as letters. The baht sign, a Thai digit, U+0E4F, Latin text, invalid bytes and the
// empty string do not count.
TEST(ThaiSentenceBreakerTest, ContainsLetter) {
  ThaiSentenceBreaker breaker;
  EXPECT_TRUE(breaker.ContainsLetter("ab\xE0\xB8\x81"));      // U+0E01 Thai
  EXPECT_TRUE(breaker.ContainsLetter("\xE0\xBA\x81"));        // U+0E81 Lao
  EXPECT_TRUE(breaker.ContainsLetter("\xE1\x9E\x80"));        // U+1780 Khmer
  EXPECT_TRUE(breaker.ContainsLetter("\xE1\x80\x80"));        // U+1000 Myanmar
  EXPECT_FALSE(breaker.ContainsLetter("\xE0\xB8\xBF"));       // U+0E3F baht sign
  EXPECT_FALSE(breaker.ContainsLetter("\xE0\xB9\x91"));       // U+0E51 Thai digit
  EXPECT_TRUE(breaker.ContainsLetter("\xE0\xB9\x8E"));        // U+0E4E yamakkan
  EXPECT_FALSE(breaker.ContainsLetter("\xE0\xB9\x8F"));       // U+0E4F fongman
  EXPECT_FALSE(breaker.ContainsLetter("latin \xFF\xFE"));
  EXPECT_FALSE(breaker.ContainsLetter(""));
}


// Without merge each input unit becomes one output unit. With add_periods only "a b" and "f",
// which lack ! . ; ? at the end, get a separate "." token. Reusing out for the second call shows
// that BreakUnits replaces the earlier units instead of appending to them.
TEST(ThaiSentenceBreakerTest, BreakUnitsWithoutMergeAddsPeriods) {
  PreprocText in;
  for (const auto& tokens : std::vector<std::vector<std::string>>{
           {"a", "b"}, {"c."}, {"d", "e!"}, {"f"}}) {
    PreprocTextUnit* unit = in.AddUnit();
    for (const auto& token : tokens) unit->AddToken(token);
  }
  ThaiSentenceBreaker breaker;
  PreprocText out;
  breaker.BreakUnits(in, "noneshort,add_periods", /*merge=*/false, &out);
  EXPECT_EQ(out.Join(" ", " | "), "a b . | c. | d e! | f .");
  breaker.BreakUnits(in, "noneshort", /*merge=*/false, &out);
  EXPECT_EQ(out.Join(" ", " | "), "a b | c. | d e! | f");
}

// Trace: Thai(5) is short and unmarked, so it joins the 15-code-point unit ending in ".", and that
// unit then ends a sentence before the long Thai(14). "latin" is short and Thai(14) has no mark,
// so they merge with their tokens kept separate. Between "latin" and "text" neither side has a
// letter, and the test expects a break there.
TEST(ThaiSentenceBreakerTest, BreakUnitsMerges) {
  PreprocText in;
  in.AddUnit()->AddToken(Thai(5));          // short, no mark: joins the next
  in.AddUnit()->AddToken(Thai(14, "."));    // ends a sentence
  in.AddUnit()->AddToken(Thai(14));         // a short right side needs a mark
  in.AddUnit()->AddToken("latin");          // no letters on either side of the next pair
  in.AddUnit()->AddToken("text");
  ThaiSentenceBreaker breaker;
  PreprocText out;
  breaker.BreakUnits(in, "noneshort", /*merge=*/true, &out);
  ASSERT_EQ(out.NUnits(), 3);
  EXPECT_EQ(JoinUnitTokens(out.GetUnit(0), ""), Thai(5) + Thai(14, "."));
  EXPECT_EQ(JoinUnitTokens(out.GetUnit(1), " "), Thai(14) + " latin");
  EXPECT_EQ(JoinUnitTokens(out.GetUnit(2), ""), "text");

  // An empty input gives no units, and add_periods adds nothing to it.
  PreprocText empty;
  breaker.BreakUnits(empty, "noneshort,add_periods", true, &out);
  EXPECT_EQ(out.NUnits(), 0);
}

}  // namespace
