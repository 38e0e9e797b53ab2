#include "nlp/morva/mt/leap.h"

#include "gtest/gtest.h"
#include "nlp/morva/mt/rift.h"
#include "nlp/morva/mt/testing/chart_fixtures.h"

namespace morva_mt {
namespace {

TEST(ChooseJumpWidthTest, BudgetLimitsTheWidth) {
  // Three words with one-word edges; un-annotated, so walls [3 2 1 0 0].
  PhraseTable table = fixtures::MakeTable({"a", "b", "c"});
  for (const char* w : {"a", "b", "c"}) fixtures::AddPair(&table, w, w, 0.0f);
  Chart chart{ChartSpec()};
  chart.Build(table);
  Rift rift;
  rift.Build(chart.rift(), chart.wall());
  auto allows = [&rift](int i, int j) { return rift.Allows(i, j); };

  // Non-overlapping pairs counted: 2 adjacent (width 0), +1 at width 1, +1
  // at width 2. The estimate is 3, so budgets from 6 up skip the count.
  const struct {
    int64_t budget;
    int expected;
  } cases[] = {{-1, 4}, {6, 4}, {4, 4}, {3, 1}, {2, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    DecoderSpec::Config config;
    config.set_phrase_bigram_budget(c.budget);
    EXPECT_EQ(ChooseJumpWidth(chart, config, allows), c.expected);
  }
  DecoderSpec::Config narrow;
  narrow.set_max_jump_width(1);
  narrow.set_phrase_bigram_budget(3);
  EXPECT_EQ(ChooseJumpWidth(chart, narrow, allows), 1);
}

}  // namespace
}  // namespace morva_mt
