// FeatureFunction: one scoring component of the phrase decoder. For each
// step (a chart edge added to a hypothesis) Score returns GetValueSize
// values, which the decoder weights and sums; a function may keep
// GetStateSize 64-bit words of state per hypothesis, of which the first
// GetRecombinationSize take part in recombination. value_offset is the
// index of the function's first value in the decoder's value list.
//
// Functions are created by name through the registry
// (FeatureFunctionRegisterer::Create, alias names such as "CDEFAULT") from
// their FFSpec.FF message and register with REGISTER_FEATURE_FUNCTION.
// PhraseFeatureFunction reads one value stored with the phrase pair: the
// dense feature value_offset of the new edge's target phrase.
#ifndef NLP_MORVA_MT_FEATURE_FUNCTION_H_
#define NLP_MORVA_MT_FEATURE_FUNCTION_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "absl/types/span.h"
#include "nlp/morva/base/registerer.h"
#include "nlp/morva/mt/chart.h"
#include "nlp/morva/mt/ff_spec.pb.h"
#include "nlp/morva/nlp/census.h"

namespace morva_mt {

// Values of one step; up to 64 live without a heap allocation.
using FFValues = absl::InlinedVector<float, 64>;

// The edges a step is scored on: the new edge, and for functions of
// context kind 1 also the parent step's edge.
struct FFContext {
  const ChartEdge* parent = nullptr;
  const ChartEdge* edge = nullptr;
};

// Extra cost per chart edge, read by the rest cost.
using EdgeCosts = std::unordered_map<const ChartEdge*, float>;

class FeatureFunction {
 public:
  using CreatorArg = FFSpec_FF;

  // CopyFrom, not the message's copy constructor: that one loses the fields
  // it has copied when a later allocation fails.
  explicit FeatureFunction(const FFSpec_FF& spec) { spec_.CopyFrom(spec); }
  virtual ~FeatureFunction() = default;
  FeatureFunction(const FeatureFunction&) = delete;
  FeatureFunction& operator=(const FeatureFunction&) = delete;

  // Once per sentence, before any scoring.
  virtual void SetChart(const Chart& chart) {}
  // The function's state words of the initial hypothesis.
  virtual void InitState(const Chart& chart, uint64_t* state) {}
  // mode: 1 incremental, 2 and 3 the two batch passes.
  virtual FFValues Score(const uint64_t* prev_state, const FFContext& context, int mode,
                         uint64_t* new_state) = 0;
  virtual int32_t GetValueSize() const { return 1; }
  // After the goal is formed.
  virtual void Report(morva_nlp::Census* census) {}
  virtual std::string GetFFName() const = 0;
  virtual int32_t GetStateSize() const { return 0; }
  virtual int32_t GetRecombinationSize() const { return GetStateSize(); }
  // 0: Score gets the new edge; 1: also the parent's; others: not scored.
  virtual int32_t GetContextKind() const { return 0; }
  virtual bool IsBatch() const { return false; }
  virtual void BeginBatch(bool* request_update) {}
  virtual void EndBatch(bool* request_update) { OnEndBatch(request_update); }
  virtual void OnEndBatch(bool* request_update) {}
  virtual void UpdateStates(const std::vector<uint64_t*>& states, morva_nlp::Census* census) {}
  // Once per sentence after InitState: extra cost per edge for the rest cost.
  virtual void AddEdgeCosts(absl::Span<const double> weights, const Chart& chart,
                            EdgeCosts* costs) {}

  const FFSpec_FF& spec() const { return spec_; }
  int32_t value_offset() const { return value_offset_; }
  void set_value_offset(int32_t offset) { value_offset_ = offset; }

 protected:
  FFSpec_FF spec_;
  int32_t value_offset_ = 0;
};

class PhraseFeatureFunction : public FeatureFunction {
 public:
  using FeatureFunction::FeatureFunction;
  FFValues Score(const uint64_t* prev_state, const FFContext& context, int mode,
                 uint64_t* new_state) override;
};

using FeatureFunctionRegisterer = morva_base::Registerer<FeatureFunction>;

}  // namespace morva_mt

// Registers class `cls` (constructible from an FFSpec_FF) under the
// canonical name and the alias.
#define REGISTER_FEATURE_FUNCTION(cls, name, alias)                              \
  static ::morva_mt::FeatureFunctionRegisterer::Registration                     \
      lv_feature_function_registration_##cls(                                    \
          name, alias, [](::morva_mt::FFSpec_FF spec) -> ::morva_mt::FeatureFunction* { \
            return new cls(spec);                                                \
          })

#endif  // NLP_MORVA_MT_FEATURE_FUNCTION_H_
