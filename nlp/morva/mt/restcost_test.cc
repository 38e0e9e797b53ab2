/*
 * Tests RestCost on small charts built from fixture tables. They cover deltas from the best chain
 * of spans, estimates with and without jumps, the switch in use_rest_cost, extra edge costs,
 * positions no span reaches, and the fatal duplicate feature name.
 */
#include "nlp/morva/mt/restcost.h"

#include <cmath>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/morva/mt/testing/chart_fixtures.h"

namespace morva_mt {
namespace {

using ::testing::ElementsAre;

struct Built {
  std::unique_ptr<Chart> chart = std::make_unique<Chart>(ChartSpec());
  RestCost cost;
};

// Builds a chart over `words` with the (src, score) one-target pairs.
void Build(Built* b, const std::vector<std::string>& words,
           const std::vector<std::pair<std::string, float>>& pairs,
           const DecoderSpec::Config& config = DecoderSpec::Config()) {
  PhraseTable table = fixtures::MakeTable(words);
  for (const auto& [src, score] : pairs) fixtures::AddPair(&table, src, "t", score);
  b->chart->Build(table);
  // A fresh, empty cost map: every edge's extra cost is added as 0.
  EdgeCosts costs;
  b->cost.Build(config, *b->chart, &costs);
}

TEST(RestCostTest, OneWord) {
  Built b;
  Build(&b, {"a"}, {{"a", -2.0f}});
  // best(0) = -2 and best(1) = 0 from the end edge give deltas -2 - 0 and 0.
  EXPECT_THAT(b.cost.deltas(), ElementsAre(-2.0f, 0.0f));
  EXPECT_EQ(b.cost.Estimate({false}, 0), -2.0f);
  // Everything is covered, so only the end delta, 0, remains.
  EXPECT_EQ(b.cost.Estimate({true}, 1), 0.0f);
}

TEST(RestCostTest, BestChainOfSpansWins) {
  Built b;
  Build(&b, {"a", "b"}, {{"a", 1.0f}, {"b", 2.0f}, {"a b", 5.0f}});
  EXPECT_THAT(b.cost.deltas(), ElementsAre(3.0f, 2.0f, 0.0f));
  // One run over both words: deltas 3 + 2 + 0 = 5, with no jump from 0.
  EXPECT_EQ(b.cost.Estimate({false, false}, 0), 5.0f);
  // The run starts at 1 = a, so no jump is charged, and it adds the delta 2 plus the end delta 0.
  EXPECT_EQ(b.cost.Estimate({true, false}, 1), 2.0f);
}

TEST(RestCostTest, DisabledGivesZero) {
  Built b;
  DecoderSpec::Config config;
  config.set_use_rest_cost(false);
  Build(&b, {"a", "b"}, {{"a", 1.0f}, {"b", 2.0f}}, config);
  EXPECT_THAT(b.cost.deltas(), ElementsAre(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(b.cost.Estimate({false, false}, 0), 0.0f);
}

TEST(RestCostTest, JumpWeightPerPositionOfDistance) {
  DecoderSpec::Config config;
  FF* ff = config.add_ff();
  ff->set_name("SMTSearchFeatureFunction_Monotonicity");
  ff->add_weights(-0.5);
  Built b;
  Build(&b, {"a", "b", "c", "d"}, {{"a", 0.0f}, {"b", 0.0f}, {"c", 0.0f}, {"d", 0.0f}},
        config);
  EXPECT_EQ(b.cost.jump_weight(), -0.5f);
  EXPECT_EQ(b.cost.Estimate({true, true, true, false}, 0), -1.5f);
  // The first run at 0 is 3 positions from a = 3 (-1.5) and ends at 1; the second starts at 3, 2
  // positions on (-1.0).
  EXPECT_EQ(b.cost.Estimate({false, true, true, false}, 3), -1.5f + -1.0f);

  // Only penalties count.
  config.mutable_ff(0)->set_weights(0, 2.0);
  EdgeCosts costs;
  // Rebuilding with a positive weight resets the jump weight through the clamp to 0.
  b.cost.Build(config, *b.chart, &costs);
  EXPECT_EQ(b.cost.jump_weight(), 0.0f);
}

TEST(RestCostTest, EdgeCostsAddToScores) {
  PhraseTable table = fixtures::MakeTable({"a"});
  fixtures::AddPair(&table, "a", "t", -1.0f);
  Chart chart{ChartSpec()};
  chart.Build(table);
  EdgeCosts costs;
  // The only word edge gets -0.5 on top of its score -1, so the estimate is -1.5.
  costs[&(*chart.edges().begin())->data()] = -0.5f;
  RestCost cost;
  cost.Build(DecoderSpec::Config(), chart, &costs);
  EXPECT_EQ(cost.Estimate({false}, 0), -1.5f);
  EXPECT_EQ(costs.size(), 2u);  // the end edge was added with 0
}

TEST(RestCostTest, UnreachablePositionsStayFinite) {
  Built b;
  // Position 1 starts no span: only the two-word pair covers it.
  Build(&b, {"a", "b", "c"}, {{"a b", 5.0f}, {"c", 1.0f}});
  for (int mask = 0; mask < 8; ++mask) {
    const std::vector<bool> coverage = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
    for (int a = 0; a <= 3; ++a) EXPECT_TRUE(std::isfinite(b.cost.Estimate(coverage, a)));
  }
  // Expected 5 + 1 + 0, reached through deltas next to position 1 that carry the -1e6 floor and
  // cancel in the sum.
  EXPECT_NEAR(b.cost.Estimate({false, false, false}, 0), 6.0f, 0.1f);
  // Starting at position 1, which no span starts at, the estimate carries the floor.
  EXPECT_LT(b.cost.Estimate({true, false, false}, 1), -1e5f);
}

TEST(RestCostDeathTest, FeatureNamedTwiceIsFatal) {
  DecoderSpec::Config config;
  config.add_ff()->set_name("PHRASE");
  config.add_ff()->set_name("PHRASE");
  Built b;
  // The death message is the text of the failed check in Build.
  EXPECT_DEATH(Build(&b, {"a"}, {{"a", 0.0f}}, config),
               "s2f.emplace\\(ff.name\\(\\), &ff\\).second");
}

}  // namespace
}  // namespace morva_mt
