/*
 * Drives the phrase decoder end to end on tiny hand-built phrase tables and checks best paths,
 * goal hypotheses, scores and pruning counters. Features holds the feature functions with their
 * weights plus a hook that edits the config. MakeSpec and MakeTable turn one Features into a
 * DecoderSpec and a PhraseTable that name the same features in the same order, which Init
 * requires. Add stores each pair's value both as its chart score and as dense value 0, which
 * PHRASE reads, so with PHRASE weight 1 a path scores the sum of its pair values. Decode runs one
 * sentence and gathers what the tests compare.
 */
#include "nlp/morva/mt/decoder.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/morva/mt/testing/chart_fixtures.h"

namespace morva_mt {
namespace {

// Stateful stub: one state word, a hash of the last target, so that steps
// with different targets never recombine. Its value is 0.
class TagFeature : public FeatureFunction {
 public:
  using FeatureFunction::FeatureFunction;
  // The previous state is ignored: only the new edge decides the state word.
  FFValues Score(const uint64_t*, const FFContext& context, int, uint64_t* state) override {
    *state = std::hash<std::string>()(context.edge->trg->words.back());
    return FFValues{0.0f};
  }
  // The recombination size defaults to the state size, so this one word takes part in
  // recombination.
  int32_t GetStateSize() const override { return 1; }
  std::string GetFFName() const override { return "TESTTAG"; }
};

// Context-kind-1 stub: 1 for "C" as the first step and for "A" right after
// "C".
class OrderFeature : public FeatureFunction {
 public:
  using FeatureFunction::FeatureFunction;
  FFValues Score(const uint64_t*, const FFContext& context, int, uint64_t*) override {
    // Context kind 1 makes the decoder fill context.parent; for the first real step that is the
    // begin marker's edge, whose words are just "<S>".
    const std::vector<std::string>& parent = context.parent->trg->words;
    const std::vector<std::string>& words = context.edge->trg->words;
    // words[0] is read without a size check, so every target phrase used with this stub must have
    // a word.
    const bool hit = (parent == std::vector<std::string>{"<S>"} && words[0] == "C") ||
                     (parent == std::vector<std::string>{"C"} && words[0] == "A");
    return FFValues{hit ? 1.0f : 0.0f};
  }
  int32_t GetContextKind() const override { return 1; }
  std::string GetFFName() const override { return "TESTORDER"; }
};

// Registering at static initialization lets the decoder create both stubs from their names in the
// spec.
REGISTER_FEATURE_FUNCTION(TagFeature, "TestTag", "TESTTAG");
REGISTER_FEATURE_FUNCTION(OrderFeature, "TestOrder", "TESTORDER");

struct Features {
  // Default is PHRASE alone at weight 1; tests only append, so PHRASE stays in slot 0, the slot
  // Add fills.
  std::vector<std::pair<std::string, double>> ffs = {{"PHRASE", 1.0}};
  // The default hook leaves the config as built.
  std::function<void(DecoderSpec::Config*)> tune = [](DecoderSpec::Config*) {};
};

// The decoder with the features of `setup` (PHRASE reads dense value 0)
// and a table that names them.
DecoderSpec MakeSpec(const Features& setup) {
  // One config, labelled with the fixture's language pair, holds all weights.
  DecoderSpec spec;
  DecoderSpec::Config* config = spec.add_config();
  config->set_label(fixtures::kEnDe);
  // Each feature goes both into the spec's FF list and into the config with its single weight, in
  // setup order.
  for (const auto& [name, weight] : setup.ffs) {
    FFSpec::FF* ff = spec.mutable_ffspec()->add_ff();
    ff->set_name(name);
    FF* entry = config->add_ff();
    entry->set_name(name);
    entry->add_weights(weight);
  }
  // Runs after the loop, so a hook can override anything set above.
  setup.tune(config);
  return spec;
}

PhraseTable MakeTable(const Features& setup, const std::vector<std::string>& words) {
  PhraseTable table = fixtures::MakeTable(words);
  // Same names in the same order as MakeSpec; Init compares the chart's feature names with the
  // config's (see the death test).
  for (const auto& [name, weight] : setup.ffs) {
    FF ff;
    ff.set_name(name);
    ff.add_weights(weight);
    table.ffs.push_back(ff);
  }
  return table;
}

// src -> trg whose PHRASE value (dense 0) is `value`; the chart score too.
void Add(PhraseTable* table, const Features& setup, const std::string& src, const std::string& trg,
         float value) {
  // One dense slot per feature, all 0 but slot 0: with PHRASE and TESTTAG and value -1 the vector
  // is {-1, 0}.
  std::vector<double> features(setup.ffs.size(), 0.0);
  features[0] = value;
  // value is passed twice: as the pair's chart score and, through slot 0, as PHRASE's value.
  fixtures::AddPair(table, src, trg, value, 0, features);
}

std::string PathText(const std::vector<PathStep>& path) {
  std::string out;
  // Each step as text/length with a trailing space, e.g. "<S>/1 XY/2 </S>/1 ".
  for (const PathStep& step : path) out += step.text + "/" + std::to_string(step.length) + " ";
  return out;
}

unsigned HypsBefore(const Decoder& decoder) {
  // own_census() is const; the cast lets Get run on it. The sum covers every step of the decode.
  return const_cast<morva_nlp::Census&>(decoder.own_census())
      .Get<morva_nlp::Tracker<unsigned int>>("Decoder/NumHypsBeforePruning")
      ->sum();
}

unsigned HypsAfter(const Decoder& decoder) {
  return const_cast<morva_nlp::Census&>(decoder.own_census())
      .Get<morva_nlp::Tracker<unsigned int>>("Decoder/NumHypsAfterPruning")
      ->sum();
}

struct Outcome {
  std::vector<PathStep> path;
  float goal_score = 0;
  size_t goal_size = 0;
  unsigned before = 0;
  unsigned after = 0;
};

Outcome Decode(const Features& setup, const PhraseTable& table) {
  Decoder decoder(MakeSpec(setup));
  Chart chart{ChartSpec()};
  chart.Build(table);
  decoder.Init(&chart, nullptr);
  decoder.Decode();
  Outcome run;
  run.goal_size = decoder.goal()->hyps.size();
  // Sentinel left in place when the goal is empty; otherwise the best goal score wins.
  run.goal_score = -1e30f;
  for (const HypPtr& h : decoder.goal()->hyps) run.goal_score = std::max(run.goal_score, h->score);
  run.before = HypsBefore(decoder);
  run.after = HypsAfter(decoder);
  // BestPath is only allowed in single-best mode (the death test exits otherwise), so the path
  // stays empty elsewhere; a fresh spec is built just to read the flag.
  if (MakeSpec(setup).config(0).single_best_decoding_only()) run.path = decoder.BestPath();
  return run;
}

void SingleBest(DecoderSpec::Config* c) { c->set_single_best_decoding_only(true); }

TEST(DecoderTest, OneWordGivesBeginWordEnd) {
  Features setup;
  setup.tune = SingleBest;
  PhraseTable table = MakeTable(setup, {"a"});
  Add(&table, setup, "a", "A", -0.5f);
  const Outcome run = Decode(setup, table);
  EXPECT_EQ(PathText(run.path), "<S>/1 A/1 </S>/1 ");
  EXPECT_EQ(run.goal_size, 1u);
  // PHRASE weight 1 times -0.5; the markers add nothing to the score.
  EXPECT_FLOAT_EQ(run.goal_score, -0.5f);
}

TEST(DecoderTest, ReusedForSeveralSentences) {
  Features setup;
  setup.tune = SingleBest;
  // One Decoder for two sentences: each Init must clear what the previous decode left behind.
  Decoder decoder(MakeSpec(setup));
  for (const char* word : {"a", "b"}) {
    PhraseTable table = MakeTable(setup, {word, "c"});
    Add(&table, setup, word, "X", -1.0f);
    Add(&table, setup, "c", "Y", -1.0f);
    Add(&table, setup, std::string(word) + " c", "XY", -1.5f);
    Chart chart{ChartSpec()};
    chart.Build(table);
    decoder.Init(&chart, nullptr);
    decoder.Decode();
    // XY at -1.5 beats X then Y at -1 + -1 = -2 for both sentences.
    EXPECT_EQ(PathText(decoder.BestPath()), "<S>/1 XY/2 </S>/1 ");
  }
}

TEST(DecoderTest, WithoutStateEqualCoverageRecombines) {
  Features plain;
  PhraseTable table = MakeTable(plain, {"a", "b"});
  Add(&table, plain, "a", "A", -1.0f);
  Add(&table, plain, "b", "B", -1.0f);
  Add(&table, plain, "a b", "AB", -1.5f);
  // One back pointer for the full coverage: one goal hypothesis.
  EXPECT_EQ(Decode(plain, table).goal_size, 1u);

  Features tagged;
  // TESTTAG adds a state word; weight 0 leaves every score unchanged.
  tagged.ffs.emplace_back("TESTTAG", 0.0);
  PhraseTable tagged_table = MakeTable(tagged, {"a", "b"});
  Add(&tagged_table, tagged, "a", "A", -1.0f);
  Add(&tagged_table, tagged, "b", "B", -1.0f);
  Add(&tagged_table, tagged, "a b", "AB", -1.5f);
  // Full coverage ends with "A" (b, a), "B" (a, b) or "AB": three states.
  const Outcome run = Decode(tagged, tagged_table);
  EXPECT_EQ(run.goal_size, 3u);
}

TEST(DecoderTest, SingleBestRebuildKeepsOneHypothesisPerGroup) {
  for (bool single_best : {false, true}) {
    SCOPED_TRACE(single_best);
    Features setup;
    setup.tune = [single_best](DecoderSpec::Config* c) {
      c->set_single_best_decoding_only(single_best);
    };
    PhraseTable table = MakeTable(setup, {"a", "b"});
    Add(&table, setup, "a", "A", -1.0f);
    Add(&table, setup, "b", "B", -1.0f);
    Add(&table, setup, "a b", "AB", -1.5f);
    Decoder decoder(MakeSpec(setup));
    Chart chart{ChartSpec()};
    chart.Build(table);
    decoder.Init(&chart, nullptr);
    decoder.Decode();
    // All three coverings of "a b" recombine into one back pointer, so one goal hypothesis.
    ASSERT_EQ(decoder.goal()->hyps.size(), 1u);
    // "AB", "A B" and "B A" share the full coverage's only group.
    const BackPtr& full = *decoder.goal()->hyps.front()->parent;
    // Single-best mode keeps one hypothesis per group; otherwise all three stay.
    EXPECT_EQ(full.hyps.size(), single_best ? 1u : 3u);
    // The front is the best: AB at -1.5 against -2 for A B and B A.
    EXPECT_EQ(full.hyps.front()->edge->trg->words, std::vector<std::string>{"AB"});
    EXPECT_EQ(full.covered, 2);
  }
}

TEST(DecoderTest, RecombinationKeepsTheBestFirst) {
  Features setup;
  setup.tune = SingleBest;
  PhraseTable table = MakeTable(setup, {"a", "b"});
  Add(&table, setup, "a", "A", -1.0f);
  Add(&table, setup, "b", "B", -1.0f);
  Add(&table, setup, "a b", "AB", -3.0f);
  // "AB" reaches the full coverage first; "A B" (or "B A", equal) comes
  // later, scores higher and takes the front of the list.
  const Outcome run = Decode(setup, table);
  // Four steps with a one-word second step: AB at -3 lost to the two single words at -2.
  ASSERT_EQ(run.path.size(), 4u);
  EXPECT_EQ(run.path[1].length, 1);
  EXPECT_FLOAT_EQ(run.goal_score, -2.0f);
}

TEST(DecoderTest, MaxBlocksOneForbidsGaps) {
  for (int max_blocks : {1, 2}) {
    SCOPED_TRACE(max_blocks);
    Features setup;
    setup.ffs.emplace_back("TESTORDER", 5.0);
    setup.tune = [max_blocks](DecoderSpec::Config* c) {
      c->set_single_best_decoding_only(true);
      c->set_max_blocks(max_blocks);
    };
    PhraseTable table = MakeTable(setup, {"a", "b", "c"});
    Add(&table, setup, "a", "A", -1.0f);
    Add(&table, setup, "b", "B", -1.0f);
    Add(&table, setup, "c", "C", -1.0f);
    // TESTORDER at weight 5: C first and A after C each add 5. Two blocks allow C A B at -3 + 10 =
    // 7; one block bars A after C, leaving C B A at -3 + 5 = 2, above A B C at -3.
    const Outcome run = Decode(setup, table);
    if (max_blocks == 2) {
      EXPECT_EQ(PathText(run.path), "<S>/1 C/1 A/1 B/1 </S>/1 ");
      EXPECT_FLOAT_EQ(run.goal_score, 7.0f);
    } else {
      // "C A" would leave position 1 uncovered between two blocks.
      EXPECT_EQ(PathText(run.path), "<S>/1 C/1 B/1 A/1 </S>/1 ");
      EXPECT_FLOAT_EQ(run.goal_score, 2.0f);
    }
  }
}

TEST(DecoderTest, RestCostLeavesOnlyTheNextStack) {
  // Stack 2 receives "a b" from stack 0 with the estimate for "c"; it must
  // lose it exactly once, when it becomes the next stack.
  Features setup;
  setup.tune = SingleBest;
  PhraseTable table = MakeTable(setup, {"a", "b", "c"});
  Add(&table, setup, "a", "A", -1.0f);
  Add(&table, setup, "b", "B", -1.0f);
  Add(&table, setup, "c", "C", -1.0f);
  Add(&table, setup, "a b", "AB", -1.5f);
  // AB plus C gives -2.5 against -3 for three single words; the goal score is the plain sum, so no
  // rest estimate is left in it or taken out twice.
  const Outcome run = Decode(setup, table);
  ASSERT_EQ(run.path.size(), 4u);  // "AB" and "C" in either order
  EXPECT_FLOAT_EQ(run.goal_score, -2.5f);
}

TEST(DecoderTest, NoCompletePathGivesAnEmptyPath) {
  Features setup;
  setup.tune = SingleBest;
  PhraseTable table = MakeTable(setup, {"a", "b"});
  Add(&table, setup, "a", "A", -1.0f);
  // No pair covers "b", so nothing reaches full coverage and goal_score stays at the sentinel.
  const Outcome run = Decode(setup, table);
  EXPECT_EQ(run.goal_size, 0u);
  EXPECT_TRUE(run.path.empty());
}

// One word with three targets A, B, C; scores per target.
PhraseTable ThreeTargets(const Features& setup, float a, float b, float c) {
  PhraseTable table = MakeTable(setup, {"w"});
  Add(&table, setup, "w", "A", a);
  Add(&table, setup, "w", "B", b);
  Add(&table, setup, "w", "C", c);
  return table;
}

TEST(DecoderPruningTest, ModeZeroBeams) {
  struct Case {
    int cardinality;
    int coverage;
    size_t goal_size;
    unsigned after;
  };
  // Fields: cardinality, coverage, goal size, hypotheses after pruning. TESTTAG keeps the three
  // targets apart, and in each case the smaller beam decides: limits 100 and 2 leave 2, limit 1
  // leaves 1.
  for (const Case& c : {Case{100, 10, 3, 3}, Case{100, 2, 2, 2}, Case{1, 10, 1, 1}}) {
    // Trace label, e.g. 10002 for cardinality 100, coverage 2.
    SCOPED_TRACE(c.cardinality * 100 + c.coverage);
    Features setup;
    setup.ffs.emplace_back("TESTTAG", 0.0);
    setup.tune = [c](DecoderSpec::Config* config) {
      config->set_beamsize_cardinality(c.cardinality);
      config->set_beamsize_coverage(c.coverage);
    };
    const Outcome run = Decode(setup, ThreeTargets(setup, -3.0f, -2.0f, -1.0f));
    EXPECT_EQ(run.goal_size, c.goal_size);
    // All three targets are counted before pruning in every case.
    EXPECT_EQ(run.before, 3u);
    EXPECT_EQ(run.after, c.after);
    EXPECT_FLOAT_EQ(run.goal_score, -1.0f);  // the best survives
  }
}

TEST(DecoderPruningTest, ModeOneKeepsTheBest) {
  Features setup;
  setup.ffs.emplace_back("TESTTAG", 0.0);
  setup.tune = [](DecoderSpec::Config* config) {
    config->set_pruning_mode(1);
    config->set_beamsize_cardinality(1);
    config->set_single_best_decoding_only(true);
  };
  // Mode 1 with cardinality 1 keeps B, the best at -1.
  const Outcome run = Decode(setup, ThreeTargets(setup, -3.0f, -1.0f, -2.0f));
  EXPECT_EQ(run.goal_size, 1u);
  EXPECT_EQ(PathText(run.path), "<S>/1 B/1 </S>/1 ");
}

TEST(DecoderPruningTest, ModeThreeHeapsBoundInsertion) {
  // heap_factor 1, cardinality 2: a score below the second best pushed so
  // far is not inserted. Targets are expanded in the order A, B, C.
  struct Case {
    float a, b, c;
    unsigned inserted;
  };
  // First case: A (-3) and B (-2) fill the two places, and C (-1) beats the second best -3, so 3
  // are inserted. Second case: C (-3) falls below the second best -2 after A (-1) and B (-2), so
  // 2.
  for (const Case& c : {Case{-3, -2, -1, 3}, Case{-1, -2, -3, 2}}) {
    SCOPED_TRACE(c.a);
    Features setup;
    setup.ffs.emplace_back("TESTTAG", 0.0);
    setup.tune = [](DecoderSpec::Config* config) {
      config->set_pruning_mode(3);
      config->set_heap_factor(1);
      config->set_beamsize_cardinality(2);
      config->set_single_best_decoding_only(true);
    };
    const Outcome run = Decode(setup, ThreeTargets(setup, c.a, c.b, c.c));
    EXPECT_EQ(run.before, c.inserted);
    // Either way two survive pruning and the best, -1, reaches the goal.
    EXPECT_EQ(run.after, 2u);
    EXPECT_FLOAT_EQ(run.goal_score, -1.0f);
  }
}

TEST(TransHypTest, LongPathsAreReleasedWithoutDeepRecursion) {
  HypPtr last;
  // Each hypothesis's parent back pointer holds the one before it, a chain one million deep.
  for (int i = 0; i < 1000000; ++i) {
    auto b = std::make_shared<BackPtr>();
    if (last != nullptr) b->hyps.push_back(std::move(last));
    last = std::make_shared<TransHyp>();
    last->parent = std::move(b);
  }
  // A branch that shares an ancestor keeps it alive.
  auto sibling = std::make_shared<TransHyp>();
  // sibling takes the back pointer that holds the third-to-last hypothesis.
  sibling->parent = last->parent->hyps.front()->parent;
  // Dropping the tail must free most of the chain without one nested destructor call per link.
  last.reset();
  ASSERT_NE(sibling->parent, nullptr);
  // The shared back pointer and the hypothesis it holds stay alive through sibling.
  EXPECT_EQ(sibling->parent->hyps.size(), 1u);
}

TEST(DecoderDeathTest, InvariantsEndQuietly) {
  Features setup;
  PhraseTable table = MakeTable(setup, {"a"});
  Add(&table, setup, "a", "A", -1.0f);
  Chart chart{ChartSpec()};
  chart.Build(table);
  // BestPath outside single-best mode ends the process in its CHECK.
  EXPECT_EXIT(
      {
        Decoder decoder(MakeSpec(setup));
        decoder.Init(&chart, nullptr);
        decoder.Decode();
        decoder.BestPath();
      },
      ::testing::ExitedWithCode(1), "config_->single_best_decoding_only\\(\\)");
  Features bad;
  bad.tune = [](DecoderSpec::Config* c) { c->set_beamsize_coverage(0); };
  // A coverage beam of 0 is rejected in the constructor.
  EXPECT_EXIT(Decoder{MakeSpec(bad)}, ::testing::ExitedWithCode(1),
              "0 < config.beamsize_coverage\\(\\)");
  // The chart names other features than the configuration.
  Features other;
  // The chart above was built from a table naming PHRASE, while this config names CDEFAULT, so
  // Init stops on the name comparison.
  other.ffs = {{"CDEFAULT", 1.0}};
  EXPECT_EXIT(
      {
        Decoder decoder(MakeSpec(other));
        decoder.Init(&chart, nullptr);
      },
      ::testing::ExitedWithCode(1), "chart_->FFs\\(\\)\\[i\\].name\\(\\) == ");
}

}  // namespace
}  // namespace morva_mt
