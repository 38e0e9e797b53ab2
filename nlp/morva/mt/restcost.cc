/*
 * Computes, for one sentence, a best-score table over spans of source positions from the chart's
 * edges. It folds that table into per-position deltas and their running sums. Build fills deltas_,
 * prefix_ and jump_weight_ from a config and a chart, and must run before Estimate. Estimate then
 * reads only those three members, so it can be called for many hypotheses after one Build.
 */
#include "nlp/morva/mt/restcost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "base/logging.h"

namespace morva_mt {

void RestCost::Build(const DecoderSpec::Config& config, const Chart& chart,
                     EdgeCosts* edge_costs) {
  // Disabled: all deltas and sums are 0 and the jump weight is 0, so every estimate is 0.
  if (!config.use_rest_cost()) {
    deltas_.assign(chart.Backbone().size(), 0.0f);
    prefix_.assign(deltas_.size() + 1, 0.0);
    jump_weight_ = 0;
    return;
  }
  CHECK(!chart.Backbone().empty());
  const int p_size = static_cast<int>(chart.Backbone().size());
  // w bounds the span-length index of the table. Example: two words, so p_size = 3 (the last entry
  // is the end position); with max_jump_width 4 and longest source phrase 2, w = min(4, 3) + 1 =
  // 4.
  const int w = std::min(std::max(config.max_jump_width(), chart.max_src_len()), p_size) + 1;
  constexpr float kNegInf = -std::numeric_limits<float>::infinity();
  std::vector<std::vector<float>> t(w, std::vector<float>(p_size, kNegInf));

  auto add_edge = [&](const ChartEdge& e) {
    // operator[] inserts edges that have no cost yet with 0, which is why the map grows during
    // Build.
    const float v = (*edge_costs)[&e] + e.score;
    // len is the word count minus one, so a one-word edge from 0 to 1 lands in t[0][0]; edges
    // whose length or start fall outside the table are dropped.
    const int len = e.end - e.start - 1;
    if (len < 0 || len >= w || e.start < 0 || e.start >= p_size) return;
    t[len][e.start] = std::max(t[len][e.start], v);
  };
  for (const Chart::Edge* edge : chart.edges()) add_edge(edge->data());
  add_edge(chart.end_edge());

  // Going right to left, the right part t[j][s + i + 1] is already final, and the left part
  // t[i][s] with i < g was filled earlier for this s. Each split gives i + 1 words on the left and
  // j + 1 on the right.
  for (int s = p_size - 1; s >= 0; --s) {
    for (int g = 1; s + g < p_size && g + 1 < w; ++g) {
      for (int i = 0; i < g; ++i) {
        const int j = g - 1 - i;
        t[g][s] = std::max(t[g][s], t[i][s] + t[j][s + i + 1]);
      }
    }
  }

  std::vector<float> best(p_size, kNegInf);
  // Only the end edge covers the end position, so best there is its score alone.
  best[p_size - 1] = t[0][p_size - 1];
  for (int s = p_size - 2; s >= 0; --s) {
    for (int j = 0; j + 1 < w && s + j + 1 < p_size; ++j) {
      best[s] = std::max(best[s], t[j][s] + best[s + j + 1]);
    }
  }
  // Unreachable positions keep a finite floor, so that no difference of
  // infinities reaches an estimate.
  for (float& b : best) {
    if (!std::isfinite(b)) b = kUnreachable;
  }

  deltas_.assign(p_size, 0.0f);
  // For words a, b scored 1 and 2 with "a b" scored 5, best is (5, 2, 0) and deltas are (3, 2, 0).
  for (int p = 0; p + 1 < p_size; ++p) deltas_[p] = best[p] - best[p + 1];
  // The last delta is best(N) itself, so the deltas from p to N add up to best(p).
  deltas_[p_size - 1] = best[p_size - 1];
  prefix_.assign(p_size + 1, 0.0);
  for (int p = 0; p < p_size; ++p) prefix_[p + 1] = prefix_[p] + deltas_[p];

  std::map<std::string, const FF*> s2f;
  for (const FF& ff : config.ff()) {
    // A name that appears twice fails this check and ends the process.
    CHECK(s2f.emplace(ff.name(), &ff).second);
  }
  jump_weight_ = 0;
  auto it = s2f.find("SMTSearchFeatureFunction_Monotonicity");
  if (it != s2f.end() && it->second->weights_size() > 0) {
    // Positive weights are clamped to 0, so only a penalty reaches the estimate.
    jump_weight_ = static_cast<float>(std::min(0.0, it->second->weights(0)));
  }
}

float RestCost::Estimate(const std::vector<bool>& coverage, int a) const {
  return Estimate(Coverage::FromBits(coverage), a);
}

float RestCost::Estimate(const Coverage& coverage, int a) const {
  // n indexes the end position; e starts with its delta because every estimate includes the end.
  const int n = static_cast<int>(deltas_.size()) - 1;
  double e = deltas_[n];
  // From open_end on every position is uncovered: one run to the end.
  const int open_end = std::min(coverage.end_covered(), n);
  int p = coverage.first_open();
  while (p < n) {
    // Covered positions are skipped one by one, and only before open_end.
    if (p < open_end && coverage[p]) {
      ++p;
      continue;
    }
    // The jump from the previous run's end to this run's start is charged per position. Example:
    // only position 3 open, a = 0, weight -0.5, gives 3 * -0.5 = -1.5.
    e += static_cast<float>(std::abs(p - a)) * jump_weight_;
    int q = p;
    while (q < open_end && !coverage[q]) ++q;
    // A run that reaches open_end continues to n, since nothing after it is covered, and the
    // prefix difference then includes the end deltas except deltas[n].
    if (q >= open_end) q = n;
    e += prefix_[q] - prefix_[p];
    // The next run's jump is measured from where this run ends.
    a = q;
    p = q;
  }
  return static_cast<float>(e);
}

}  // namespace morva_mt
