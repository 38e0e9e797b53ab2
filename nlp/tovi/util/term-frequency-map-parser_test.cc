/*
 * Tests the parser on accepted texts, comparing the exact pairs, and on malformed ones. For a
 * malformed text, ReadTerms must return false, leave its output empty and log exactly one line
 * containing the expected message.
 */
#include "nlp/tovi/util/term-frequency-map-parser.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace {

using Pairs = std::vector<std::pair<std::string, int64_t>>;

TEST(TermFrequencyMapTest, ReadsTermsInFileOrder) {
  struct Case {
    std::string text;
    Pairs expected;
  };
  // In "1\nx\r 9\r\n" the "\r" stays in the term, while the one after 9 is trimmed as whitespace
  // by the number parser. "2\ntwo words 12\n 7" shows that a last line without "\n" is still read.
  const std::vector<Case> cases = {
      {"0", {}},
      {" 0 \n", {}},
      {"3\nNN 5\nVB 5\nJJ 3\n", {{"NN", 5}, {"VB", 5}, {"JJ", 3}}},
      {"2\ntwo words 12\n 7", {{"two words", 12}, {"", 7}}},
      {"1\na 4\nnot read at all", {{"a", 4}}},
      {"1\nx\r 9\r\n", {{"x\r", 9}}},
  };
  for (const Case& c : cases) {
    Pairs pairs;
    EXPECT_TRUE(ReadTermFrequencyMap(c.text, 0, 0, &pairs)) << c.text;
    EXPECT_EQ(pairs, c.expected) << c.text;
  }
}

TEST(TermFrequencyMapTest, RefusesMalformedMaps) {
  struct Case {
    std::string text;
    std::string message;
  };
  // "3\na 2\nb 1\n" holds only two term lines, so reading term #2 fails.
  const std::vector<Case> cases = {
      {"", "Unable to read line with num terms"},
      {"x\n", "Problem parsing num terms from line \"x\""},
      {"-1\n", "Number of terms should be >= 0, not -1"},
      {"3\na 2\nb 1\n", "Unable to read line for term #2"},
      {"1\na 0\n", "Line #0 does not have the form <something> <positive_integer>: \"a 0\""},
      {"1\nab\n", "Line #0 does not have the form"},
      {"2\na 3\nb 5 x\n", "Line #1 does not have the form"},
      {"2\na 3\nb 5\n", "Terms not listed in decreasing order of frequency: 3 < 5"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps one case's log lines out of the next case's count.
    platform::ScopedAndroidLogCapture log;
    std::vector<std::string> terms;
    EXPECT_FALSE(ReadTerms(c.text, &terms)) << c.text;
    EXPECT_TRUE(terms.empty());
    EXPECT_EQ(log.CountContaining(c.message), 1) << c.text << ": " << log.AllText();
  }
}

}  // namespace
}  // namespace nlp_tovi
