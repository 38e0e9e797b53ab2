/*
 * Checks the text that gtl::StreamSequence and gtl::StreamBracketed write for a range. The
 * expectations below have StreamSequence separate elements by one space, with no brackets and
 * nothing at all for an empty range. They have StreamBracketed write a bracketed, comma-separated
 * list in which map entries print as "(key, value)". Both cut long ranges short with "...".
 */
#include "util/gtl/container_printing.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "gtest/gtest.h"

namespace {

// Streams a whole container through the default element printer and returns the text.
template <typename T>
std::string Streamed(const T& value) {
  std::ostringstream os;
  gtl::StreamSequence(os, value.begin(), value.end());
  return os.str();
}

TEST(ContainerPrintingTest, EmptyContainers) {
  EXPECT_EQ(Streamed(std::vector<std::string>()), "");
  std::ostringstream os;
  std::vector<int> empty;
  gtl::StreamBracketed(os, empty.begin(), empty.end(), 10);
  EXPECT_EQ(os.str(), "[]");
}

TEST(ContainerPrintingTest, SequenceStopsAfterOneHundredElements) {
  std::vector<std::string> words;
  for (int i = 0; i < 100; ++i) words.push_back("w" + std::to_string(i));
  const std::string hundred = absl::StrJoin(words, " ");
  // Exactly 100 elements print in full; after the two added below there are 102, and only the
  // first 100 print, followed by " ...".
  EXPECT_EQ(Streamed(words), hundred);
  words.push_back("extra");
  words.push_back("more");
  EXPECT_EQ(Streamed(words), hundred + " ...");
}

TEST(ContainerPrintingTest, IntsAndViews) {
  EXPECT_EQ(Streamed(std::vector<int>{-1, 0, 25}), "-1 0 25");
  EXPECT_EQ(Streamed(std::vector<absl::string_view>{"a", "", "b"}), "a  b");
}

TEST(ContainerPrintingTest, BracketedPairsWithLimit) {
  const std::map<std::string, std::string> m = {
      {"a", "1"}, {"b", "2"}, {"c", "3"}};
  std::ostringstream limited, full;
  gtl::StreamBracketed(limited, m.begin(), m.end(), 2);
  // With a limit of 2 the third pair is replaced by ", ..." inside the brackets.
  EXPECT_EQ(limited.str(), "[(a, 1), (b, 2), ...]");
  gtl::StreamBracketed(full, m.begin(), m.end(), 100);
  EXPECT_EQ(full.str(), "[(a, 1), (b, 2), (c, 3)]");
}

TEST(ContainerPrintingTest, CustomElementPrinter) {
  const std::map<std::string, float> targets = {{"house", -0.5f},
                                                {"home", -1.25f}};
  std::ostringstream os;
  gtl::StreamSequence(os, targets.begin(), targets.end(),
                      [](std::ostream& out, const auto& entry) {
                        out << "[" << entry.second << "] " << entry.first;
                      });
  EXPECT_EQ(os.str(), "[-1.25] home [-0.5] house");
}

}  // namespace
