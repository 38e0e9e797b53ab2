// RestCost: per sentence, an estimate of the best score still obtainable
// for the uncovered source positions of a hypothesis.
//
// Build runs a max-plus programme over spans of the chart's edges (score
// plus the extra edge cost, spans up to max(max_jump_width, longest source
// phrase) words) giving best(p), the best score of covering p .. N with
// adjacent spans ending with the end edge, and stores deltas[p] =
// best(p) - best(p + 1), deltas[N] = best(N). Estimate sums the deltas of
// every uncovered run plus jump_weight per position of distance from the
// previous run's end (from `a`, the end of the last phrase, for the first),
// in double precision: the deltas of a run come from prefix sums, and only
// the coverage's window between its first uncovered and last covered
// position is read, so an estimate costs that width, not the sentence
// length.
// Positions that no chain of spans reaches count with kUnreachable instead
// of minus infinity, so estimates stay finite. Without use_rest_cost every
// estimate is 0. A feature named twice in the configuration is fatal.
#ifndef NLP_MORVA_MT_RESTCOST_H_
#define NLP_MORVA_MT_RESTCOST_H_

#include <vector>

#include "nlp/morva/mt/chart.h"
#include "nlp/morva/mt/coverage.h"
#include "nlp/morva/mt/decoder_spec.pb.h"
#include "nlp/morva/mt/feature_function.h"

namespace morva_mt {

class RestCost {
 public:
  // Score of a position that no chain of spans can cover.
  static constexpr float kUnreachable = -1e6f;

  // edge_costs: extra cost per edge (absent edges are added with 0).
  void Build(const DecoderSpec::Config& config, const Chart& chart, EdgeCosts* edge_costs);

  // coverage: the N source positions; a: where the last phrase ended.
  float Estimate(const Coverage& coverage, int a) const;
  float Estimate(const std::vector<bool>& coverage, int a) const;

  const std::vector<float>& deltas() const { return deltas_; }
  float jump_weight() const { return jump_weight_; }

 private:
  std::vector<float> deltas_;
  // prefix_[p]: the sum of deltas_[0 .. p-1].
  std::vector<double> prefix_;
  float jump_weight_ = 0;
};

}  // namespace morva_mt

#endif  // NLP_MORVA_MT_RESTCOST_H_
