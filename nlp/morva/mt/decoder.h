// Decoder: the stack beam search of the phrase decoder over one chart.
//
// Built once from a DecoderSpec (one feature function per FFSpec.FF, one
// search configuration per language pair), it then serves sentence after
// sentence: Init(chart) prepares the search for the chart's language pair
// (feature entries with their value offsets and recombination slices, the
// initial "<S>" hypothesis, rift, jump width, rest cost), Decode() expands
// stacks keyed by the number of covered source positions, smallest first,
// recombining hypotheses of equal coverage and state hash and pruning the
// later stacks after each expansion (pruning_mode 0-2: rebuild every later
// stack; 3 and up: per-stack score heaps and k-best of the next stack), and
// joins the full-coverage stack to "</S>". BestPath() reads the best path
// back from "<S>" to "</S>" as {target text, source length}.
//
// When no hypothesis reaches full coverage (a chart without a complete
// path), Decode leaves an empty goal and BestPath returns an empty list.
// Broken internal invariants end the process through quiet fatal checks.
// One decoder serves one sentence at a time; the chart must outlive
// Decode and BestPath. Init starts afresh also after a search that an
// exception (such as std::bad_alloc) interrupted.
#ifndef NLP_MORVA_MT_DECODER_H_
#define NLP_MORVA_MT_DECODER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "nlp/morva/base/timer.h"
#include "nlp/morva/mt/chart.h"
#include "nlp/morva/mt/coverage.h"
#include "nlp/morva/mt/decoder_spec.pb.h"
#include "nlp/morva/mt/feature_function.h"
#include "nlp/morva/mt/restcost.h"
#include "nlp/morva/mt/rift.h"
#include "nlp/morva/nlp/census.h"
#include "nlp/morva/nlp/config.h"

namespace morva_mt {

struct BackPtr;

// One hypothesis: the last step's edge, the group it extends, the path
// score (plus the rest cost while it waits in a later stack), the frontier,
// the last step's feature values and the feature functions' state words.
// Destroying the last reference to a path releases its ancestors
// iteratively, so long sentences do not exhaust the stack.
struct TransHyp {
  TransHyp() = default;
  ~TransHyp();
  TransHyp(const TransHyp&) = delete;
  TransHyp& operator=(const TransHyp&) = delete;

  const ChartEdge* edge = nullptr;
  std::shared_ptr<BackPtr> parent;
  float score = 0;
  int32_t frontier = 0;
  absl::InlinedVector<float, 8> values;
  absl::InlinedVector<uint64_t, 4> states;
};

using HypPtr = std::shared_ptr<TransHyp>;

// Hypotheses of one coverage and state hash, the best first.
struct BackPtr {
  std::vector<HypPtr> hyps;
  Coverage coverage;
  int32_t covered = 0;
};

using BackPtrPtr = std::shared_ptr<BackPtr>;
// std::hash of the state hash and CoverageHash are the same in every run, so
// the maps' iteration order (which decides among equal scores) is too.
using StateMap = std::unordered_map<uint64_t, BackPtrPtr>;
using CoverageMap = std::unordered_map<Coverage, StateMap, CoverageHash>;
using Stacks = std::map<int32_t, CoverageMap>;

// One element of the best path.
struct PathStep {
  std::string text;
  int16_t length = 0;
  // First source word the step covers (chart position).
  int16_t start = 0;
};

class Decoder {
 public:
  explicit Decoder(const DecoderSpec& spec);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // census: receives timings and counts; null for the decoder's own.
  void Init(const Chart* chart, morva_nlp::Census* census);
  void Decode();
  std::vector<PathStep> BestPath() const;

  const BackPtrPtr& goal() const { return goal_; }
  const morva_nlp::Census& own_census() const { return own_census_; }
  int32_t jump_width() const { return jump_width_; }
  int32_t num_values() const { return num_values_; }
  int32_t num_state_words() const { return num_state_words_; }

  // 64-bit state words mixed per recombination slice (0 without slices).
  uint64_t StateHash(const TransHyp& hyp) const;

 private:
  struct Entry {
    FeatureFunction* ptr = nullptr;
    std::vector<float> weights;
    int32_t state_size = 0;
    int32_t value_size = 0;
    int32_t kind = 0;
    bool batch = false;
  };
  struct Slice {
    int32_t first = 0;
    int32_t size = 0;
  };
  using MinHeap = std::priority_queue<float, std::vector<float>, std::greater<float>>;

  HypPtr NewHyp() const;
  HypPtr SetUp();
  int Expand(int32_t k, const Coverage& coverage, const BackPtrPtr& b);
  // mode 1: every entry (incremental); 2 and 3: batch entries only.
  void ScoreStep(TransHyp* q, const TransHyp& p, int mode);
  void Recombine(const HypPtr& q, BackPtrPtr* slot, const Coverage& coverage, int32_t key,
                 bool drop);
  void Finalize(StateMap* map);
  void ReleaseStack(CoverageMap* stack);
  void DispatchStateUpdate(int32_t after_key);
  void CallBatchHooks(bool* flag);

  // Pruning after the expansion of stack k; returns hypotheses removed.
  int64_t PruneStacks(int32_t k, bool* flag);
  void RebuildStack(int32_t k, int32_t key, CoverageMap* stack, float* threshold);
  int64_t PruneCoverage(StateMap* map, float threshold);
  int64_t PruneStack(int32_t key, CoverageMap* stack, bool next);
  int64_t PruneKBest(int32_t key, CoverageMap* stack, bool* flag);
  void RemoveRestCost(const Coverage& coverage, const StateMap& map);

  DecoderSpec spec_;
  std::map<morva_nlp::Config, const DecoderSpec::Config*> config_map_;
  const DecoderSpec::Config* config_ = nullptr;
  morva_nlp::Census* census_ = nullptr;
  morva_nlp::Census own_census_;
  const Chart* chart_ = nullptr;
  int32_t num_values_ = 0;
  int32_t num_state_words_ = 0;
  int32_t n_ = 0;
  std::map<std::string, std::unique_ptr<FeatureFunction>> functions_;
  std::vector<Entry> ffs_;
  RestCost rest_cost_;
  Rift rift_;
  std::vector<Slice> slices_;
  morva_base::Timer timer_;
  morva_base::Lap leap_lap_;
  morva_base::Lap decode_lap_;
  int32_t jump_width_ = 0;
  Stacks stacks_;
  std::vector<MinHeap> heaps_;
  // RebuildStack's copy of the list of the group it rebuilds.
  std::vector<HypPtr> rebuild_scratch_;
  BackPtrPtr goal_;
};

}  // namespace morva_mt

#endif  // NLP_MORVA_MT_DECODER_H_
