/*
 * Tests Chart::Build on phrase tables made by the test fixtures. The checks cover the backbone
 * size, the spans and order of edges, the rift and wall vectors, how type-0 position annotations
 * are read, the DOT rendering, edge and node message round trips, and the fatal check on duplicate
 * language-pair labels. Each test builds a Chart from a ChartSpec and then calls Build.
 * ZonesAndWalls is table-driven, with one ZoneCase per situation.
 */
#include "nlp/morva/mt/chart.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/morva/mt/testing/chart_fixtures.h"

namespace morva_mt {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Lists the (start, end) of each edge in the order chart.edges() yields them, which the tests
// expect to be the build order.
std::vector<std::pair<int, int>> Spans(const Chart& chart) {
  std::vector<std::pair<int, int>> out;
  for (const Chart::Edge* e : chart.edges()) out.emplace_back(e->data().start, e->data().end);
  return out;
}

// Zero words still give one backbone node. rift and wall hold only the "<S>" and "</S>" entries,
// the end edge spans 0 to 1, and the begin edge starts at -1, before the first node.
TEST(ChartTest, EmptySentence) {
  Chart chart{ChartSpec()};
  chart.Build(fixtures::MakeTable({}));
  EXPECT_EQ(chart.Backbone().size(), 1u);
  EXPECT_TRUE(chart.edges().empty());
  EXPECT_THAT(chart.rift(), ElementsAre(0, 1));
  EXPECT_THAT(chart.wall(), ElementsAre(0, 0));
  EXPECT_EQ(chart.end_edge().start, 0);
  EXPECT_EQ(chart.end_edge().end, 1);
  EXPECT_EQ(chart.begin_edge().start, -1);
  EXPECT_EQ(chart.max_src_len(), 0);
}

TEST(ChartTest, EdgesOfTypesZeroAndNineInBuildOrder) {
  // The token "a b" is split on its blank, so the sentence has three words and the backbone has 3
  // + 1 = 4 nodes.
  PhraseTable table = fixtures::MakeTable({"a b", "c"});  // surface a b c
  fixtures::AddPair(&table, "a b", "AB", -1.0f);
  fixtures::AddPair(&table, "a", "A2", -3.0f);
  // Type 9 makes an edge just as type 0 does.
  fixtures::AddPair(&table, "a", "A1", -2.0f, 9);
  fixtures::AddPair(&table, "c", "C", -1.0f, 3);        // no edge
  // max_src_len reads 4 because of this pair, although a type-3 pair makes no edge.
  fixtures::AddPair(&table, "b c x y", "far", -1.0f, 3);  // longer than the rest
  // Two feature functions with 2 and 1 weights, so the begin and end edges carry 2 + 1 = 3 dense
  // feature values.
  FF* ff = &table.ffs.emplace_back();
  ff->add_weights(1);
  ff->add_weights(2);
  table.ffs.emplace_back().add_weights(3);
  Chart chart{ChartSpec()};
  chart.Build(table);

  ASSERT_EQ(chart.Backbone().size(), 4u);
  // start 0: one-word pairs in target order, then the two-word pair.
  EXPECT_THAT(Spans(chart), ElementsAre(std::make_pair(0, 1), std::make_pair(0, 1),
                                        std::make_pair(0, 2)));
  std::vector<std::string> targets;
  for (const Chart::Edge* e : chart.Backbone()[0]->out_edges()) {
    targets.push_back(e->data().trg->words[0]);
  }
  // "A1" comes before "A2" because the target map is ordered by words, not by score or by the
  // order the pairs were added.
  EXPECT_THAT(targets, ElementsAre("A1", "A2", "AB"));
  // max_len has one entry per word. Position 0 can start the two-word "a b", while no edge starts
  // at "b" or "c", since the only "c" pair is type 3.
  EXPECT_THAT(chart.max_len(), ElementsAre(2, 0, 0));
  EXPECT_EQ(chart.max_src_len(), 4);
  // Only the "a b" edge ends at node 2; the "a" edges end at node 1.
  EXPECT_EQ(chart.Backbone()[2]->in_count(), 1);
  // The end edge starts at N = 3, the last backbone node.
  EXPECT_EQ(chart.end_edge().start, 3);
  EXPECT_EQ(chart.begin_edge().trg->features.dense(), std::vector<double>(3, 0.0));
  EXPECT_EQ(chart.end_edge().trg->features.dense().size(), 3u);
  EXPECT_EQ(chart.begin_edge().trg->ref_a, 1u);

  // A second build replaces everything.
  chart.Build(fixtures::MakeTable({"x"}));
  EXPECT_TRUE(chart.edges().empty());
  EXPECT_EQ(chart.Backbone().size(), 2u);
}

// Features take no part in TrgPhrase's order, so the second pair lands on the same map key. Its
// score -2 replaces the first one's.
TEST(ChartTest, PhrasesDifferingOnlyInFeaturesAreOneEntry) {
  PhraseTable table = fixtures::MakeTable({"a"});
  fixtures::AddPair(&table, "a", "A", -1.0f, 0, {1.0});
  fixtures::AddPair(&table, "a", "A", -2.0f, 0, {2.0});
  ASSERT_EQ(table.at({"a"}).size(), 1u);
  EXPECT_EQ(table.at({"a"}).begin()->second, -2.0f);
}

// One row of the zone table. rift and wall list the expected entries for "<S>", each word, then
// "</S>".
struct ZoneCase {
  const char* name;
  std::vector<std::string> tokens;
  std::vector<int> groups;  // empty: no annotations; -1: token unannotated
  std::vector<std::string> rift_words;
  std::vector<int> rift;
  std::vector<int> wall;
};

// Example "groups 1 1 2": "a b" share zone 1 and the rise to group 2 opens zone 2 for "c", so rift
// is 0 1 1 2 3. "<S>" may be followed by both words of group 1, "a" by one more and "b" by none,
// which gives wall 2 1 0 0 0. In the backfill case "a" joins group 1 and "d" continues group 2.
TEST(ChartTest, ZonesAndWalls) {
  const std::vector<ZoneCase> cases = {
      {"one grouped word", {"a"}, {7}, {}, {0, 1, 2}, {1, 0, 0}},
      {"groups 1 1 2", {"a", "b", "c"}, {1, 1, 2}, {}, {0, 1, 1, 2, 3}, {2, 1, 0, 0, 0}},
      {"boundary word in the middle", {"a", "b", ",", "d", "e"}, {}, {","},
       {0, 1, 1, 2, 3, 3, 4}, {5, 4, 3, 2, 1, 0, 0}},
      {"two words without groups are one group", {"a", "b"}, {}, {}, {0, 1, 1, 2},
       {2, 1, 0, 0}},
      {"unannotated words backfill and continue groups", {"a", "b", "c", "d"},
       {-1, 1, 2, -1}, {}, {0, 1, 1, 2, 2, 3}, {2, 1, 0, 1, 0, 0}},
      {"annotation on a multi-word token", {"a b", "c"}, {1, 2}, {}, {0, 1, 1, 2, 3},
       {2, 1, 0, 0, 0}},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartSpec spec;
    ChartSpec::Config* config = spec.add_config();
    // The config must carry the fixture tables' language-pair label, or its rift words are not
    // applied to them.
    config->set_label(fixtures::kEnDe);
    for (const std::string& w : c.rift_words) config->add_rift_word(w);
    Chart chart(spec);
    PhraseTable table = fixtures::MakeTable(c.tokens);
    if (!c.groups.empty()) fixtures::AnnotateGroups(&table, c.groups);
    chart.Build(table);
    EXPECT_THAT(chart.rift(), ElementsAreArray(c.rift));
    EXPECT_THAT(chart.wall(), ElementsAreArray(c.wall));
  }
}

// The fr-de config does not match the table's pair, so "a , b" stays one zone. Under the matching
// label each word gets a zone of its own: 0 1 2 3 4.
TEST(ChartTest, ZoneWordsApplyOnlyToTheirLanguagePair) {
  ChartSpec spec;
  ChartSpec::Config* config = spec.add_config();
  config->set_label("mttrain_srclang=fr,mttrain_trglang=de");
  config->add_extra_rift_word(",");
  Chart chart(spec);
  chart.Build(fixtures::MakeTable({"a", ",", "b"}));
  EXPECT_THAT(chart.rift(), ElementsAre(0, 1, 1, 1, 2));

  ChartSpec en;
  en.add_config()->set_label(fixtures::kEnDe);
  en.mutable_config(0)->add_extra_rift_word(",");
  Chart en_chart(en);
  en_chart.Build(fixtures::MakeTable({"a", ",", "b"}));
  EXPECT_THAT(en_chart.rift(), ElementsAre(0, 1, 2, 3, 4));
}

// Positions {1, 0} form a permutation, so the words are read as "a b" and that pair makes the one
// edge. A duplicate {1, 1} or an out-of-range {5, 0} falls back to token order "b a".
TEST(ChartTest, ReorderedPositionsOnlyWhenAPermutation) {
  PhraseTable table = fixtures::MakeTable({"b", "a"});
  fixtures::AnnotatePositions(&table, {1, 0});
  fixtures::AddPair(&table, "a b", "AB", 0.0f);
  Chart chart{ChartSpec()};
  chart.Build(table);
  ASSERT_EQ(chart.edges().size(), 1u);

  PhraseTable broken = fixtures::MakeTable({"b", "a"});
  fixtures::AnnotatePositions(&broken, {1, 1});
  fixtures::AddPair(&broken, "b a", "BA", 0.0f);
  chart.Build(broken);
  ASSERT_EQ(chart.edges().size(), 1u);

  PhraseTable out_of_range = fixtures::MakeTable({"b", "a"});
  fixtures::AnnotatePositions(&out_of_range, {5, 0});
  fixtures::AddPair(&out_of_range, "b a", "BA", 0.0f);
  chart.Build(out_of_range);
  EXPECT_EQ(chart.edges().size(), 1u);
}

// The first backbone node is drawn as a diamond, the last as a double circle and the rest as
// circles. Quotes in phrase text are escaped, and edges appear in build order.
TEST(ChartTest, AsDot) {
  PhraseTable table = fixtures::MakeTable({"a", "b"});
  fixtures::AddPair(&table, "a", "say \"x\"", 0.0f);
  fixtures::AddPair(&table, "a b", "AB", 0.0f);
  fixtures::AddPair(&table, "b", "B", 0.0f);
  Chart chart{ChartSpec()};
  chart.Build(table);
  const std::string node = " [style=filled, shape=%s, fontsize=8, height=.2, label=\"\"];\n";
  auto line = [&](int id, const char* shape) {
    std::string s = node;
    s.replace(s.find("%s"), 2, shape);
    return "  " + std::to_string(id) + s;
  };
  const std::string expected = "digraph G {\n  rankdir=LR;\n  nodesep=.05;\n" +
                               line(0, "diamond") + line(1, "circle") + line(2, "doublecircle") +
                               "  0 -> 1 [label=\"SRC: a TRG: say \\\"x\\\" SPAN: 0 1\"];\n"
                               "  0 -> 2 [label=\"SRC: a b TRG: AB SPAN: 0 2\"];\n"
                               "  1 -> 2 [label=\"SRC: b TRG: B SPAN: 1 2\"];\n"
                               "}\n";
  EXPECT_EQ(chart.AsDot(true), expected);
  EXPECT_EQ(chart.AsDot(false).find("rankdir"), std::string::npos);
}

// EdgeFromMessage finds the phrases again by looking them up in the chart's own table, so the
// pointers it returns equal the originals. A source phrase not in the table is a fatal check.
TEST(ChartTest, EdgeMessagesRoundTrip) {
  PhraseTable table = fixtures::MakeTable({"a"});
  fixtures::AddPair(&table, "a", "A", -1.5f, 9, {1.0, 0.25});
  Chart chart{ChartSpec()};
  chart.Build(table);
  const ChartEdge& edge = (*chart.edges().begin())->data();
  morva_base::EdgePB pb;
  chart.EdgeToMessage(edge, &pb);
  const ChartEdgePB& e = pb.GetExtension(chart_edge);
  EXPECT_EQ(e.src().words(0), "a");
  EXPECT_EQ(e.trg().type(), TrgPhrasePB::TYPE_9);
  EXPECT_FALSE(e.trg().has_extra_value());
  EXPECT_EQ(e.trg().features().dense(1), 0.25);
  EXPECT_EQ(e.score(), -1.5);
  EXPECT_EQ(e.span().end(), 1);

  morva_base::EdgePB parsed;
  ASSERT_TRUE(parsed.ParseFromString(pb.SerializeAsString()));
  ChartEdge back;
  chart.EdgeFromMessage(parsed, &back);
  EXPECT_EQ(back.src, edge.src);
  EXPECT_EQ(back.trg, edge.trg);
  EXPECT_EQ(back.score, -1.5f);
  EXPECT_EQ(back.start, 0);

  chart.EdgeToMessage(chart.begin_edge(), &pb);
  EXPECT_EQ(pb.GetExtension(chart_edge).span().start(), -1);
  // The message is reused here. The begin edge's single source word must replace the earlier
  // source, not be appended to it.
  EXPECT_EQ(pb.GetExtension(chart_edge).src().words_size(), 1);  // replaced, not appended

  morva_base::NodePB node;
  chart.NodeToMessage(*chart.Backbone()[0], &node);
  EXPECT_TRUE(node.HasExtension(chart_node));
  // An empty node message must be accepted.
  chart.NodeFromMessage(morva_base::NodePB(), chart.Backbone()[0]);

  pb.MutableExtension(chart_edge)->mutable_src()->set_words(0, "missing");
  EXPECT_DEATH(chart.EdgeFromMessage(pb, &back), "kv != pt_->end\\(\\)");
}

// Both labels hold the same two key-value pairs in a different order, so they make equal Config
// keys. The constructor treats that as fatal.
TEST(ChartDeathTest, LabelsWithTheSameIdAreFatal) {
  ChartSpec spec;
  spec.add_config()->set_label("mttrain_srclang=en,mttrain_trglang=de");
  spec.add_config()->set_label("mttrain_trglang=de,mttrain_srclang=en");
  EXPECT_DEATH(Chart{spec}, "res.second.*duplicate key: ");
}

}  // namespace
}  // namespace morva_mt
