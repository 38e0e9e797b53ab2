/*
 * Checks Coverage against a plain vector<bool>. Random disjoint phrases are covered one at a time,
 * and after each step the test compares the bits, the run count, first_open, end_covered, equality
 * and hash with FromBits of the same bits, and the reads just outside the range. A hand-made case
 * shows that covering order across a word boundary does not change equality.
 */
#include "nlp/morva/mt/coverage.h"

#include <random>
#include <vector>

#include "gtest/gtest.h"

namespace morva_mt {
namespace {

// Counts the positions that start a run: set, and either first or preceded by an unset bit.
int Runs(const std::vector<bool>& bits) {
  int runs = 0;
  for (size_t p = 0; p < bits.size(); ++p) runs += bits[p] && (p == 0 || !bits[p - 1]);
  return runs;
}

// Random phrases over sentences of up to 300 positions (windows of several
// words): the coverage reads like the plain bits it was given, whatever
// the order in which they were covered.
TEST(CoverageTest, MatchesPlainBits) {
  // A fixed seed, so a failing round and step repeat exactly.
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    const int size = 1 + static_cast<int>(rng() % 300);
    std::vector<bool> bits(size, false);
    Coverage c = Coverage::None(size);
    for (int step = 0; step < 40; ++step) {
      const int begin = static_cast<int>(rng() % size);
      int end = begin;
      while (end < size && end - begin < 1 + static_cast<int>(rng() % 70) && !bits[end]) ++end;
      if (end == begin) continue;
      for (int p = begin; p < end; ++p) bits[p] = true;
      c.Cover(begin, end);
      ASSERT_EQ(c.ToBits(), bits) << "round " << round << " step " << step;
      ASSERT_EQ(c.runs(), Runs(bits));
      int first_open = 0;
      while (first_open < size && bits[first_open]) ++first_open;
      int end_covered = size;
      while (end_covered > first_open && !bits[end_covered - 1]) --end_covered;
      ASSERT_EQ(c.first_open(), first_open);
      ASSERT_EQ(c.end_covered(), end_covered);
      const Coverage same = Coverage::FromBits(bits);
      ASSERT_EQ(same, c);
      ASSERT_EQ(same.Hash(), c.Hash());
      ASSERT_FALSE(c[-1]);
      ASSERT_FALSE(c[size]);
    }
  }
}

// a covers all of window word 0 at once. b reaches the same set in three pieces and compares equal
// only after the last one.
TEST(CoverageTest, EqualityIsThatOfTheSet) {
  Coverage a = Coverage::None(130);
  a.Cover(0, 64);
  a.Cover(100, 101);
  Coverage b = Coverage::None(130);
  b.Cover(100, 101);
  EXPECT_NE(a, b);
  b.Cover(1, 64);
  EXPECT_NE(a, b);
  b.Cover(0, 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.first_open(), 64);
  EXPECT_EQ(a.end_covered(), 101);
  EXPECT_EQ(a.runs(), 2);
  EXPECT_NE(Coverage::None(3), Coverage::None(4));  // sizes differ
}

}  // namespace
}  // namespace morva_mt
