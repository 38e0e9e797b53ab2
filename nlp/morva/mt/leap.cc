/*
 * Picks the jump width for one sentence. A cheap estimate over the backbone returns the configured
 * width at once when half the budget covers it. Otherwise spans are bucketed by start and end, and
 * non-overlapping phrase pairs are counted width by width from 0 upward until the running count
 * passes the budget; the width before that one is returned.
 */
#include "nlp/morva/mt/leap.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/logging.h"

namespace morva_mt {
namespace {

using Span = std::pair<int, int>;  // (start, end) of an edge

}  // namespace

int32_t ChooseJumpWidth(const Chart& chart, const DecoderSpec::Config& config,
                        const std::function<bool(int, int)>& allows) {
  const int32_t jump = config.max_jump_width();
  // A budget of -1 becomes the largest uint64, so it can never be exceeded.
  const uint64_t budget = static_cast<uint64_t>(config.phrase_bigram_budget());
  const std::vector<Chart::Node*>& backbone = chart.Backbone();

  uint64_t estimate = 0;
  for (size_t i = 0; i < backbone.size(); ++i) {
    uint64_t incoming = 0;
    // Sums the in-degrees of the nodes from i - jump up to i, clamped at node 0.
    const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(i) - jump);
    for (int64_t k = from; k <= static_cast<int64_t>(i); ++k) {
      incoming += static_cast<uint64_t>(backbone[k]->in_count());
    }
    estimate += static_cast<uint64_t>(backbone[i]->out_count()) * incoming;
  }
  int32_t result = jump;
  if (budget / 2 >= estimate) return jump;

  CHECK(!chart.Backbone().empty());
  const int n = static_cast<int>(backbone.size()) - 1;
  std::vector<std::vector<Span>> starting(n + 1);
  std::vector<std::vector<Span>> ending(n + 1);
  for (const Chart::Edge* edge : chart.edges()) {
    const ChartEdge& e = edge->data();
    starting[e.start].emplace_back(e.start, e.end);
    // Edges ending at the last node have no successor, so they are not bucketed as predecessors.
    if (e.end < n) ending[e.end].emplace_back(e.start, e.end);
  }

  uint64_t count = 0;
  // Counts the pairs (p starting at m, q ending at e) that do not overlap;
  // true once the count exceeds the budget.
  auto count_pairs = [&](int e, int m) {
    if (!allows(e, m)) return false;
    for (const Span& p : starting[m]) {
      for (const Span& q : ending[e]) {
        // Spans are half-open: [0,1) and [1,2) do not overlap.
        if (q.first >= p.second || p.first >= q.second) {
          ++count;
          if (count > budget) return true;
        }
      }
    }
    return false;
  };
  bool exceeded = false;
  // count carries over between widths; e.g. running totals 2, 3, 4 at widths 0, 1, 2 with budget 3
  // first exceed at width 2 and give 1.
  for (int32_t l = 0; l <= jump && !exceeded; ++l) {
    for (int m = 0; m < n && !exceeded; ++m) {
      // e = m - l: the next phrase starts l positions after the previous one ends; e = m + l: it
      // starts l positions before that end. Width 0 checks e = m only once.
      if (l >= 1 && m >= l && count_pairs(m - l, m)) exceeded = true;
      if (!exceeded && m + l < n && count_pairs(m + l, m)) exceeded = true;
    }
    if (exceeded) {
      result = std::max(0, l - 1);
    } else {
      VLOG(1) << "### jmp: " << l << " phrase_bigrams: " << count;
    }
  }
  VLOG(0) << "### actual jump width: " << result;
  return result;
}

}  // namespace morva_mt
