/*
 * Tests Rift on hand-made zone and wall vectors and on vectors from charts built from fixture
 * tables. They check the size and stride tables, fatal inputs, zone order, jump width, walls, and
 * walls derived from group annotations.
 */
#include "nlp/morva/mt/rift.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/morva/mt/chart.h"
#include "nlp/morva/mt/testing/chart_fixtures.h"

namespace morva_mt {
namespace {

using ::testing::ElementsAre;

TEST(RiftTest, SizeAndStride) {
  const std::vector<int> rift = {0, 1, 1, 1, 2};
  const std::vector<int> wall = {0, 0, 0, 0, 0};
  Rift r;
  r.Build(rift, wall);
  EXPECT_THAT(r.size(), ElementsAre(0, 3, 1));
  // Entries 1 and 2 still have 2 and 1 later entries of zone 1 in their run; the other entries
  // have none.
  EXPECT_THAT(r.stride(), ElementsAre(0, 2, 1, 0, 0));
  EXPECT_EQ(r.jump_width(), -1);
}

TEST(RiftDeathTest, BrokenVectorsAreFatal) {
  const std::vector<int> split = {0, 1, 1, 2, 0, 2, 3};
  const std::vector<int> split_wall(7, 0);
  Rift r;
  // Zone 2 comes back after the 0 entry.
  EXPECT_DEATH(r.Build(split, split_wall),
               "zones.insert\\(rift\\[i\\]\\).second.*zones must be uninterrupted");
  const std::vector<int> one = {0};
  EXPECT_DEATH(r.Build(one, one), "2 <= rift.size\\(\\)");
  const std::vector<int> two = {0, 1};
  // The lengths differ, which fails the first check.
  EXPECT_DEATH(r.Build(two, one), "rift.size\\(\\) == wall.size\\(\\)");
}

TEST(RiftTest, UnfinishedZoneBlocksTheNextOne) {
  // Words 0 and 1 in zone 1, word 2 in zone 2; walls allow anything.
  const std::vector<int> rift = {0, 1, 1, 2, 3};
  const std::vector<int> wall(5, 9);
  Rift r;
  r.Build(rift, wall);
  // Build resets the jump width, so it is set after each Build.
  r.set_jump_width(3);
  std::vector<bool> coverage = {true, false, false};
  // Word 1 of zone 1 is still open, so remaining_ is 1 and word 2 of zone 2 cannot start.
  r.SetState(&coverage, 1, 0);
  EXPECT_TRUE(r.CanStart(1));
  EXPECT_FALSE(r.CanStart(2));
  coverage = {true, true, false};
  r.SetState(&coverage, 2, 1);
  // Zone 1 is now covered and last lies in it, so zone 2 may begin.
  EXPECT_TRUE(r.CanStart(2));
}

TEST(RiftTest, JumpWidthAndWalls) {
  const std::vector<int> rift = {0, 1, 1, 1, 1, 1, 2};
  std::vector<int> wall = {5, 4, 3, 2, 1, 0, 0};
  Rift r;
  r.Build(rift, wall);
  r.set_jump_width(3);
  const std::vector<bool> none(5, false);
  r.SetState(&none, 0, -1);
  EXPECT_TRUE(r.CanStart(0));
  EXPECT_TRUE(r.CanStart(2));
  // Position 3 is 3 past the frontier, which the jump width no longer allows.
  EXPECT_FALSE(r.CanStart(3));
  // A phrase from 0 may reach up to its wall, and not beyond the width.
  EXPECT_TRUE(r.CanReach(0, 2));
  // Position 5 is past the five covered positions, which fails before the wall is read.
  EXPECT_FALSE(r.CanReach(0, 5));

  // A wall of 0 allows one-word phrases only, and limits the start.
  wall = {1, 0, 0, 0, 0, 0, 0};
  r.Build(rift, wall);
  r.set_jump_width(3);
  r.SetState(&none, 0, -1);
  EXPECT_TRUE(r.CanReach(0, 0));
  EXPECT_FALSE(r.CanReach(0, 1));
  EXPECT_TRUE(r.CanStart(1));
  // wall(-1) = 1 allows a start at most 2 positions after last = -1.
  EXPECT_FALSE(r.CanStart(2));

  for (int i = 0; i < 5; ++i) EXPECT_TRUE(r.Allows(i, i));
  EXPECT_TRUE(r.Allows(1, 2));   // wall(1) + 1 >= 1
  EXPECT_FALSE(r.Allows(1, 3));  // wall(1) + 1 < 2
}

TEST(RiftTest, WordsWithoutGroupsReachATwoWordPhrase) {
  PhraseTable table = fixtures::MakeTable({"a", "b"});
  fixtures::AddPair(&table, "a b", "AB", 0.0f);
  Chart chart{ChartSpec()};
  chart.Build(table);
  Rift r;
  // The rift points into the chart's vectors, so it is built again after each chart build.
  r.Build(chart.rift(), chart.wall());
  r.set_jump_width(4);
  const std::vector<bool> none(2, false);
  r.SetState(&none, 0, -1);
  EXPECT_TRUE(r.CanStart(0));
  EXPECT_TRUE(r.CanReach(0, 0));
  EXPECT_TRUE(r.CanReach(0, 1));
  // Position 2 is outside the two-word coverage.
  EXPECT_FALSE(r.CanReach(0, 2));  // past the sentence end

  // With group annotations the walls follow the groups: 1 then 2 ends the
  // first group after word 0.
  fixtures::AnnotateGroups(&table, {1, 2});
  chart.Build(table);
  r.Build(chart.rift(), chart.wall());
  r.set_jump_width(4);
  r.SetState(&none, 0, -1);
  EXPECT_FALSE(r.CanReach(0, 1));
}

}  // namespace
}  // namespace morva_mt
