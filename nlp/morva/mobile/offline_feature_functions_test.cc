/*
 * Checks the distortion step on hand-traced sequences and the numbering of the n-gram cache. Tests
 * OfflineLM against a model built from a small n-gram list and a phrase table holding "a b" -> "x
 * y" and "a" -> "q". Makes each allocation of a sentence's scoring fail in turn. Runs the fatal
 * checks of setup and scoring as death tests.
 */
#include "nlp/morva/mobile/offline_feature_functions.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "nlp/morva/mobile/testing/lm_fixtures.h"
#include "nlp/morva/mt/ff_spec_extensions.pb.h"
#include "nlp/morva/mt/testing/chart_fixtures.h"
#include "translate/native/testing/failing_allocator.h"

namespace morva_mt {
namespace {

TEST(OfflineDistortionPenaltyTest, WorkedSequences) {
  struct Step {
    int a, b;
    float cost;
    uint64_t last, frontier, window;
  };
  // The second sequence, from state 0: [2, 3) pays 2 * (3 - 0) = 6 and sets window bit 2, giving
  // 4. [1, 2) starts before last 3, so it pays 2 * (2 - 1) = 2, and adding bit 1 makes window 6.
  const std::vector<std::vector<Step>> sequences = {
      {{0, 2, 0, 2, 2, 0}, {3, 5, 6, 5, 2, 6}, {2, 3, 0, 3, 5, 0}},
      {{2, 3, 6, 3, 0, 4}, {1, 2, 2, 2, 0, 6}},
      // An empty span changes nothing.
      {{0, 2, 0, 2, 2, 0}, {4, 4, 0, 2, 2, 0}},
      // A span past the 32-position window keeps only the window's bits.
      {{40, 42, 84, 42, 0, 0}},
  };
  for (const std::vector<Step>& sequence : sequences) {
    // Each sequence starts from the state that InitState gives.
    uint64_t state = 0;
    for (const Step& s : sequence) {
      SCOPED_TRACE(testing::Message() << s.a << "-" << s.b);
      uint64_t next = 0;
      EXPECT_EQ(OfflineDistortionPenalty::Step(state, s.a, s.b, &next), s.cost);
      EXPECT_EQ(next & 0xFFFF, s.last);
      EXPECT_EQ((next >> 16) & 0xFFFF, s.frontier);
      EXPECT_EQ(next >> 32, s.window);
      state = next;
    }
  }
}

TEST(NgramCacheTest, NumbersSequencesInOrder) {
  NgramCache cache;
  // The value 99 only shows that NgramToState overwrites the state.
  uint64_t state = 99;
  cache.NgramToState({0}, &state);
  EXPECT_EQ(state, 0u);
  cache.NgramToState({5, 6}, &state);
  EXPECT_EQ(state, 1u);
  // A repeated sequence gets its first number back.
  cache.NgramToState({0}, &state);
  EXPECT_EQ(state, 0u);
  NgramCache::Ngram ids;
  ASSERT_TRUE(cache.StateToNgram(1, &ids));
  EXPECT_EQ(ids, (NgramCache::Ngram{5, 6}));
  EXPECT_FALSE(cache.StateToNgram(2, &ids));
  EXPECT_FALSE(cache.StateToNgram(uint64_t{1} << 32, &ids));
  cache.Reset();
  // Reset forgets every number.
  EXPECT_FALSE(cache.StateToNgram(0, &ids));
}

constexpr char kModel[] =
    "<S>\t1.0\n"
    "x\t0.5\n"
    "y\t0.25\n"
    "</S>\t2.0\n"
    "<S> x\t0.3\n"
    "x y\t0.2\n"
    "<S> x y\t0.1\n"
    "x y </S>\t0.05\n";

class OfflineLMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = fixtures::BuildLm(kModel);
    ASSERT_NE(model_, nullptr);
    table_ = std::make_unique<PhraseTable>(fixtures::MakeTable({"a", "b"}));
    fixtures::AddPair(table_.get(), "a b", "x y", 0);
    fixtures::AddPair(table_.get(), "a", "q", 0);
    chart_.Build(*table_);
  }

  // Order 0 leaves ngram_order unset, so the model's own maximum applies.
  std::unique_ptr<FeatureFunction> Make(int order, const char* label = fixtures::kEnDe) {
    FFSpec_FF spec;
    spec.set_name("OFFLINE_LM");
    FFSpec::FF::Config* config = spec.add_config();
    config->set_label(label);
    FFOfflineLmSpec* lm = config->MutableExtension(offline_lm_spec);
    lm->set_lm_pointer(fixtures::PointerBytes(model_->lm.get()));
    if (order > 0) lm->set_ngram_order(order);
    // A second entry for the same target language is ignored, however
    // broken it is.
    FFSpec::FF::Config* again = spec.add_config();
    again->set_label(label);
    again->MutableExtension(offline_lm_spec)->set_lm_pointer("bad");
    return FeatureFunctionRegisterer::Create("OFFLINE_LM", spec);
  }

  const ChartEdge& EdgeTo(const std::string& target) {
    for (const Chart::Edge* edge : chart_.edges()) {
      if (absl::StrJoin(edge->data().trg->words, " ") == target) return edge->data();
    }
    // An unknown target fails the test and yields the end edge, so the test can go on.
    ADD_FAILURE() << target;
    return chart_.end_edge();
  }

  std::unique_ptr<fixtures::TestLm> model_;
  std::unique_ptr<PhraseTable> table_;
  Chart chart_{ChartSpec()};
};

TEST_F(OfflineLMTest, TrigramStepsCarryTheirHistory) {
  std::unique_ptr<FeatureFunction> lm = Make(3);
  EXPECT_EQ(lm->GetFFName(), "OFFLINE_LM");
  EXPECT_EQ(lm->GetValueSize(), 3);
  lm->SetChart(chart_);
  uint64_t initial = 77;
  lm->InitState(chart_, &initial);
  // InitState numbers the start history {0} in a freshly reset cache.
  EXPECT_EQ(initial, 0u);

  FFContext context;
  context.edge = &EdgeTo("x y");
  uint64_t after_xy = 0;
  // History [0] plus [x, y]: both n-grams are in the model, so nothing is backed off or missing.
  FFValues v = lm->Score(&initial, context, 1, &after_xy);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[0], 0.3f + 0.1f, 1e-3);  // [<S> x], [<S> x y]
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
  EXPECT_EQ(after_xy, 1u);  // the cache's second sequence: [x, y]

  context.edge = &chart_.end_edge();
  uint64_t end = 0;
  // The end edge adds one id after history [x, y], so a single trigram is looked up.
  v = lm->Score(&after_xy, context, 1, &end);
  EXPECT_NEAR(v[0], 0.05f, 1e-3);  // [x y </S>]
  EXPECT_EQ(v[1], 0.0f);
}

TEST_F(OfflineLMTest, UnigramsAndUnknownWords) {
  std::unique_ptr<FeatureFunction> lm = Make(1);
  lm->SetChart(chart_);
  uint64_t initial = 77;
  lm->InitState(chart_, &initial);
  EXPECT_EQ(initial, 77u);  // order 1 keeps no state

  FFContext context;
  context.edge = &EdgeTo("x y");
  uint64_t next = 55;
  FFValues v = lm->Score(&initial, context, 1, &next);
  // These are the unigrams x at 0.5 and y at 0.25.
  EXPECT_NEAR(v[0], 0.75f, 1e-3);
  // Order 1 keeps no state, so next keeps its 55.
  EXPECT_EQ(next, 55u);

  context.edge = &EdgeTo("q");
  v = lm->Score(&initial, context, 1, &next);
  // q is not in the model: one n-gram is not found, and its one word is backed off.
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_EQ(v[2], 1.0f);
}

TEST_F(OfflineLMTest, DefaultsToTheModelsOrder) {
  std::unique_ptr<FeatureFunction> lm = Make(0);
  const auto& setups = static_cast<OfflineLM*>(lm.get())->setups();
  // The two entries share one language and leave one setup. The longest n-grams in kModel have
  // three words.
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups.begin()->second.ngram_order, 3u);
}

// A trigram sentence "x y" scored from its start: every value of both steps.
std::vector<float> ScoreSentence(FeatureFunction* lm, const Chart& chart, const ChartEdge& xy) {
  // InitState empties the cache and the memo, so every call scores from the same start and the
  // results can be compared.
  uint64_t state = 0;
  lm->InitState(chart, &state);
  FFContext context;
  context.edge = &xy;
  uint64_t next = 0;
  const FFValues first = lm->Score(&state, context, 1, &next);
  std::vector<float> values(first.begin(), first.end());
  context.edge = &chart.end_edge();
  const FFValues end = lm->Score(&next, context, 1, &state);
  values.insert(values.end(), end.begin(), end.end());
  return values;
}

// Every allocation of a sentence's scoring made to fail in turn: the failure
// escapes as bad_alloc or, where the memo could not get its table, the
// scores come out as without it. The sanitizers see any bad access or leak.
TEST_F(OfflineLMTest, AllocationFailuresLeaveTheScoresRight) {
  std::unique_ptr<FeatureFunction> lm = Make(3);
  lm->SetChart(chart_);
  const ChartEdge& xy = EdgeTo("x y");
  const std::vector<float> expected = ScoreSentence(lm.get(), chart_, xy);
  int absorbed = 0;
  // FailNthAllocation arms a failure of the n-th allocation, and Disarm reports whether that
  // failure happened. Once it did not, the sentence needed fewer than n allocations, and every
  // allocation has been made to fail.
  for (int64_t n = 1;; ++n) {
    std::vector<float> values;
    bool thrown = false;
    testing_allocator::FailNthAllocation(n);
    try {
      values = ScoreSentence(lm.get(), chart_, xy);
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    const bool failed = testing_allocator::Disarm();
    if (!failed) {
      EXPECT_EQ(values, expected);
      break;
    }
    // A failure that was not thrown was absorbed, and the scores must still match.
    if (!thrown) {
      ++absorbed;
      EXPECT_EQ(values, expected) << "allocation " << n;
    }
  }
  EXPECT_GE(absorbed, 1);
  // Scoring after all the failures still gives the same values.
  EXPECT_EQ(ScoreSentence(lm.get(), chart_, xy), expected);
}

TEST_F(OfflineLMTest, SetupFailuresAreFatal) {
  // The maximum order of kModel is 3, so asking for 4 is fatal.
  EXPECT_DEATH(Make(4), "Check failed: spec.ngram_order\\(\\) <= max_order");
  std::unique_ptr<FeatureFunction> lm = Make(3);
  // A chart in another target language has no setup.
  PhraseTable other{morva_nlp::Config("mttrain_srclang=en,mttrain_trglang=fr")};
  Chart chart{ChartSpec()};
  chart.Build(other);
  EXPECT_DEATH(lm->SetChart(chart), "Check failed: it != m.end\\(\\) Map key not found: ");

  // An edge of another sentence's chart has no word ids.
  lm->SetChart(chart_);
  uint64_t initial = 0;
  lm->InitState(chart_, &initial);
  PhraseTable stranger = fixtures::MakeTable({"c"});
  fixtures::AddPair(&stranger, "c", "z", 0);
  Chart stranger_chart{ChartSpec()};
  stranger_chart.Build(stranger);
  FFContext context;
  context.edge = &(*stranger_chart.edges().begin())->data();
  uint64_t next = 0;
  EXPECT_DEATH(lm->Score(&initial, context, 1, &next),
               "Check failed: iter != word_ids_.end\\(\\) SRC: c TRG: z SPAN: 0 1");
  // A state number this sentence's cache never gave out.
  context.edge = &EdgeTo("x y");
  uint64_t unknown = 99;
  EXPECT_DEATH(lm->Score(&unknown, context, 1, &next),
               "Check failed: ngram_cache_->StateToNgram\\(\\*old_states, &word_ids\\)");
}

}  // namespace
}  // namespace morva_mt
