// The search against an exhaustive one: on many short random sentences
// over a small random phrase table, a bigram stand-in for the language
// model and a jump cost, with beams wide enough that pruning removes
// nothing, the decoder's best path and score must be those of a plain
// depth-first walk over every path that the jump width, the reordering
// zones and walls and max_blocks allow.
//
// The walk reads the constraints from the chart's zone and wall vectors
// itself (zone(i) = rift[i + 1], wall(i) = wall[i + 1]), so it shares no
// bookkeeping with the decoder. The jump feature keeps the end of the last
// phrase in its state, which makes recombination exact: the hypotheses it
// merges have the same future.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "nlp/morva/mt/decoder.h"
#include "nlp/morva/mt/testing/chart_fixtures.h"

namespace morva_mt {
namespace {

uint64_t WordCode(const std::string& word) { return std::hash<std::string>()(word); }

// Score of target word b after a (a deterministic function of the pair).
float BigramScore(uint64_t a, uint64_t b) {
  const uint64_t h = (a * 0x9e3779b97f4a7c15ULL) ^ (b + 0x632be59bd9b4e019ULL);
  return -static_cast<float>((h >> 11) % 1000) / 250.0f;
}

// Bigram stand-in for the language model: the state is the last target
// word; the value sums the bigram scores of the step's words.
class BigramFeature : public FeatureFunction {
 public:
  using FeatureFunction::FeatureFunction;
  void InitState(const Chart&, uint64_t* state) override { *state = WordCode("<S>"); }
  FFValues Score(const uint64_t* old_state, const FFContext& context, int,
                 uint64_t* state) override {
    uint64_t last = *old_state;
    float value = 0;
    for (const std::string& word : context.edge->trg->words) {
      const uint64_t code = WordCode(word);
      value += BigramScore(last, code);
      last = code;
    }
    *state = last;
    return FFValues{value};
  }
  int32_t GetStateSize() const override { return 1; }
  std::string GetFFName() const override { return "TESTBIGRAM"; }
};

// Distance between the end of the last phrase and the start of this one;
// the state is that end.
class JumpFeature : public FeatureFunction {
 public:
  using FeatureFunction::FeatureFunction;
  void InitState(const Chart&, uint64_t* state) override { *state = 0; }
  FFValues Score(const uint64_t* old_state, const FFContext& context, int,
                 uint64_t* state) override {
    *state = static_cast<uint64_t>(context.edge->end);
    return FFValues{static_cast<float>(std::abs(context.edge->start - static_cast<int>(*old_state)))};
  }
  int32_t GetStateSize() const override { return 1; }
  std::string GetFFName() const override { return "TESTJUMP"; }
};

REGISTER_FEATURE_FUNCTION(BigramFeature, "TestBigram", "TESTBIGRAM");
REGISTER_FEATURE_FUNCTION(JumpFeature, "TestJump", "TESTJUMP");

constexpr float kBigramWeight = 0.7f;
constexpr float kJumpWeight = -0.3f;

struct Setting {
  int jump_width = 0;
  int max_blocks = 2;
};

// The exhaustive walk: every allowed path, scored step by step in the
// decoder's order (PHRASE, TESTBIGRAM, TESTJUMP).
class Walk {
 public:
  Walk(const Chart& chart, const Setting& setting)
      : chart_(chart), setting_(setting), n_(static_cast<int>(chart.Backbone().size()) - 1) {}

  void Run() {
    std::vector<bool> coverage(n_, false);
    std::vector<const ChartEdge*> path;
    Visit(&coverage, 0, 0, WordCode("<S>"), 0.0f, &path);
  }

  float best_score() const { return best_score_; }
  const std::vector<const ChartEdge*>& best_path() const { return best_path_; }
  // Best score of a path other than best_path() (for ties).
  float runner_up() const { return runner_up_; }

 private:
  int zone(int i) const { return chart_.rift()[i + 1]; }
  int wall(int i) const { return chart_.wall()[i + 1]; }

  float Step(const ChartEdge& e, uint64_t* word, int* last_end, float score) const {
    score += e.score * 1.0f;  // the PHRASE value, equal to the chart score
    BigramFeature bigram{FFSpec::FF()};
    JumpFeature jump{FFSpec::FF()};
    FFContext context;
    context.edge = &e;
    uint64_t next = 0;
    score += bigram.Score(word, context, 1, &next)[0] * kBigramWeight;
    *word = next;
    const uint64_t end = static_cast<uint64_t>(*last_end);
    score += jump.Score(&end, context, 1, &next)[0] * kJumpWeight;
    *last_end = static_cast<int>(next);
    return score;
  }

  bool CanStart(const std::vector<bool>& coverage, int frontier, int last, int f) const {
    if (coverage[f]) return false;
    const int zf = zone(f);
    const int zl = zone(last);
    if (zf < zl || zf > zl + 1) return false;
    int remaining = 0;
    for (int p = 0; p < n_; ++p) remaining += !coverage[p] && zone(p) == zl && zl > 0;
    if (remaining > 0 && zf != zl) return false;
    int extra = 0;
    if (zf > 0 && zf != zone(frontier)) {
      for (int p = f + 1; p < n_ && zone(p) == zf; ++p) ++extra;
    }
    if (f - frontier >= 1 && f + extra - frontier >= setting_.jump_width) return false;
    return wall(last) + 1 >= f - last;
  }

  bool CanReach(const std::vector<bool>& coverage, int frontier, int f, int i) const {
    const int p = f + i;
    if (p >= n_ || coverage[p] || wall(f) < i) return false;
    return !(frontier < f && (zone(f) != zone(p) || p - frontier >= setting_.jump_width));
  }

  static int Runs(const std::vector<bool>& coverage) {
    int runs = 0;
    for (size_t p = 0; p < coverage.size(); ++p) runs += coverage[p] && (p == 0 || !coverage[p - 1]);
    return runs;
  }

  void Visit(std::vector<bool>* coverage, int frontier, int last_end, uint64_t word, float score,
             std::vector<const ChartEdge*>* path) {
    if (Runs(*coverage) == 1 && (*coverage)[0] && (*coverage)[n_ - 1]) {
      int end = last_end;
      const float total = Step(chart_.end_edge(), &word, &end, score);
      if (total > best_score_) {
        runner_up_ = best_score_;
        best_score_ = total;
        best_path_ = *path;
      } else if (total > runner_up_) {
        runner_up_ = total;
      }
      return;
    }
    const int w = setting_.jump_width;
    const int m = std::min(frontier, last_end);
    const int from = std::max(m, last_end - w);
    const int to = std::min(m + w + 1, n_);
    for (int f = from; f < to; ++f) {
      if (!CanStart(*coverage, frontier, last_end - 1, f)) continue;
      int len = 0;
      while (len < chart_.max_len()[f] && CanReach(*coverage, frontier, f, len)) ++len;
      for (const Chart::Edge* edge : chart_.Backbone()[f]->out_edges()) {
        const ChartEdge& e = edge->data();
        const int n = e.end - e.start;
        if (n > len) continue;
        for (int i = f; i < f + n; ++i) (*coverage)[i] = true;
        if (Runs(*coverage) <= setting_.max_blocks) {
          int next_frontier = f == frontier ? e.end : frontier;
          for (int s = 0; s < w && next_frontier < n_ && (*coverage)[next_frontier]; ++s) {
            ++next_frontier;
          }
          uint64_t next_word = word;
          int next_end = last_end;
          const float next_score = Step(e, &next_word, &next_end, score);
          path->push_back(&e);
          Visit(coverage, next_frontier, next_end, next_word, next_score, path);
          path->pop_back();
        }
        for (int i = f; i < f + n; ++i) (*coverage)[i] = false;
      }
    }
  }

  const Chart& chart_;
  const Setting setting_;
  const int n_;
  float best_score_ = -std::numeric_limits<float>::infinity();
  float runner_up_ = -std::numeric_limits<float>::infinity();
  std::vector<const ChartEdge*> best_path_;
};

const std::vector<std::pair<std::string, float>> kFeatures = {
    {"PHRASE", 1.0f}, {"TESTBIGRAM", kBigramWeight}, {"TESTJUMP", kJumpWeight}};

DecoderSpec MakeSpec(const Setting& setting) {
  DecoderSpec spec;
  DecoderSpec::Config* config = spec.add_config();
  config->set_label(fixtures::kEnDe);
  config->set_max_jump_width(setting.jump_width);
  config->set_max_blocks(setting.max_blocks);
  config->set_beamsize_cardinality(1000000);
  config->set_beamsize_coverage(1000000);
  config->set_single_best_decoding_only(true);
  for (const auto& [name, weight] : kFeatures) {
    spec.mutable_ffspec()->add_ff()->set_name(name);
    FF* entry = config->add_ff();
    entry->set_name(name);
    entry->add_weights(weight);
  }
  return spec;
}

// A sentence of 1 to 7 words over a 4-word vocabulary ("r" is a zone word
// of the chart spec), every word with 1 or 2 targets, some two- and
// three-word spans with targets, and sometimes walls from group
// annotations.
PhraseTable RandomTable(std::mt19937* rng) {
  std::uniform_int_distribution<int> length(1, 7);
  std::uniform_int_distribution<int> vocabulary(0, 3);
  std::uniform_real_distribution<float> score(-3.0f, 0.0f);
  std::vector<std::string> words(length(*rng));
  for (std::string& w : words) w = std::string(1, "abcr"[vocabulary(*rng)]);
  PhraseTable table = fixtures::MakeTable(words);
  for (const auto& [name, weight] : kFeatures) {
    FF ff;
    ff.set_name(name);
    ff.add_weights(weight);
    table.ffs.push_back(ff);
  }
  std::set<std::pair<std::string, std::string>> added;
  auto add = [&](const std::string& src, const std::string& trg) {
    // A pair met again keeps its first score (the table keys a target
    // without its features).
    if (!added.emplace(src, trg).second) return;
    const float value = score(*rng);
    fixtures::AddPair(&table, src, trg, value, 0, {value, 0.0, 0.0});
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const int targets = 1 + static_cast<int>((*rng)() % 2);
    for (int k = 0; k < targets; ++k) add(words[i], absl::StrCat(words[i], "T", k));
    for (size_t n = 2; n <= 3 && i + n <= words.size(); ++n) {
      if ((*rng)() % 3 != 0) continue;
      std::vector<std::string> span(words.begin() + i, words.begin() + i + n);
      add(absl::StrJoin(span, " "), absl::StrCat(absl::StrJoin(span, ""), "P"));
    }
  }
  if ((*rng)() % 3 == 0) {
    std::vector<int> groups;
    int group = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      if ((*rng)() % 3 == 0) ++group;
      groups.push_back(group);
    }
    fixtures::AnnotateGroups(&table, groups);
  }
  return table;
}

std::string Describe(const std::vector<const ChartEdge*>& path) {
  std::string out;
  for (const ChartEdge* e : path) {
    absl::StrAppend(&out, absl::StrJoin(e->trg->words, " "), "[", e->start, ",", e->end, ") ");
  }
  return out;
}

TEST(DecoderExhaustiveTest, BestPathMatchesExhaustiveSearch) {
  ChartSpec chart_spec;
  ChartSpec::Config* chart_config = chart_spec.add_config();
  chart_config->set_label(fixtures::kEnDe);
  chart_config->add_rift_word("r");
  std::mt19937 rng(7);
  int compared = 0;
  for (int round = 0; round < 600; ++round) {
    const Setting setting{static_cast<int>(rng() % 5), 1 + static_cast<int>(rng() % 3)};
    const PhraseTable table = RandomTable(&rng);
    Chart chart(chart_spec);
    chart.Build(table);
    Walk walk(chart, setting);
    walk.Run();

    Decoder decoder(MakeSpec(setting));
    decoder.Init(&chart, nullptr);
    decoder.Decode();
    SCOPED_TRACE(absl::StrCat("round ", round, " jump width ", setting.jump_width,
                              " max_blocks ", setting.max_blocks, " zones ",
                              absl::StrJoin(chart.rift(), ","), " walls ",
                              absl::StrJoin(chart.wall(), ",")));
    ASSERT_EQ(decoder.jump_width(), setting.jump_width);
    if (walk.best_path().empty() && walk.best_score() == -std::numeric_limits<float>::infinity()) {
      EXPECT_TRUE(decoder.goal()->hyps.empty());
      continue;
    }
    ASSERT_EQ(decoder.goal()->hyps.size(), 1u);
    const float score = decoder.goal()->hyps.front()->score;
    // Adding and removing the rest-cost estimate rounds in the last bits.
    EXPECT_NEAR(score, walk.best_score(), 1e-4f);
    std::vector<const ChartEdge*> path;
    for (const BackPtr* b = decoder.goal()->hyps.front()->parent.get();
         b != nullptr && b->hyps.front()->parent != nullptr; b = b->hyps.front()->parent.get()) {
      path.insert(path.begin(), b->hyps.front()->edge);
    }
    if (walk.runner_up() < walk.best_score() - 1e-3f) {
      EXPECT_EQ(Describe(path), Describe(walk.best_path()));
    }
    ++compared;
  }
  // Most rounds have a complete path.
  EXPECT_GT(compared, 400);
}

}  // namespace
}  // namespace morva_mt
