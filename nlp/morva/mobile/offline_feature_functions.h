// The phrase decoder's offline feature functions.
//
// OfflineLM ("OFFLINE_LM"): scores the target words of each step with a
// quantised n-gram language model already loaded in this process. Per
// target language the spec's offline_lm_spec extension carries the model's
// address (raw pointer bytes, produced in-process by the decoder front) and
// optionally the n-gram order (at most the model's maximum). Per sentence
// the target phrases' word ids are computed once; a hypothesis carries one
// state word, the number of its last (order - 1) word ids in the n-gram
// cache. Values: summed scores of the n-grams found, n-gram words left
// unmatched, n-grams not found (a look-up that reports no match counts as
// not found). Look-up results of n-grams up to 4 words are memoised per
// sentence, as hypotheses score the same n-grams again and again; when the
// memo cannot get more memory the model answers the rest. Faulty specs and
// unknown states are fatal checks: the specs are built by the front after it
// has checked the model.
//
// OfflineDistortionPenalty ("OFFLINE_DISTORTION"): one value per step, the
// cost of translating out of order, from one state word per hypothesis:
// bits 0-15 the end of the last span, 16-31 the frontier, 32-63 the
// coverage window after the frontier. Arithmetic is 64-bit; span bits that
// fall past the 32-position window are dropped.
#ifndef NLP_MORVA_MOBILE_OFFLINE_FEATURE_FUNCTIONS_H_
#define NLP_MORVA_MOBILE_OFFLINE_FEATURE_FUNCTIONS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "absl/hash/hash.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/morva/mt/feature_function.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "util/gtl/flat_memo.h"

namespace morva_mt {

// Numbers the word-id sequences of one sentence: 0, 1, 2, ... in order of
// first insertion.
class NgramCache {
 public:
  using Ngram = std::vector<uint32_t>;

  void NgramToState(const Ngram& ids, uint64_t* state);
  // False when state is not a known number.
  bool StateToNgram(uint64_t state, Ngram* ids) const;
  void Reset();
  size_t size() const { return state_to_ngram_.size(); }

 private:
  struct Hash {
    size_t operator()(const Ngram& ids) const;
  };
  std::unordered_map<Ngram, uint64_t, Hash> ngram_to_state_;
  std::vector<const Ngram*> state_to_ngram_;
};

class OfflineLM : public FeatureFunction {
 public:
  struct LmSetup {
    const ApproxMapLM* lm = nullptr;
    uint32_t ngram_order = 0;
    std::unique_ptr<WordIdSimpleFingerprintMap> word_ids;
  };

  explicit OfflineLM(const FFSpec_FF& spec);

  void SetChart(const Chart& chart) override;
  void InitState(const Chart& chart, uint64_t* state) override;
  FFValues Score(const uint64_t* prev_state, const FFContext& context, int mode,
                 uint64_t* new_state) override;
  int32_t GetValueSize() const override { return 3; }
  int32_t GetStateSize() const override { return 1; }
  std::string GetFFName() const override { return "OFFLINE_LM"; }

  const std::map<int, LmSetup>& setups() const { return setups_; }

 private:
  struct MemoKey {
    uint32_t ids[4] = {0, 0, 0, 0};
    uint32_t length = 0;
    bool operator==(const MemoKey& o) const {
      return length == o.length && ids[0] == o.ids[0] && ids[1] == o.ids[1] &&
             ids[2] == o.ids[2] && ids[3] == o.ids[3];
    }
    template <typename H>
    friend H AbslHashValue(H h, const MemoKey& k) {
      return H::combine(std::move(h), k.ids[0], k.ids[1], k.ids[2], k.ids[3], k.length);
    }
  };
  struct MemoValue {
    int matched = 0;  // 0: not found
    float score = 0;
  };
  // The model's answer for ids[0 .. length): matched words (0 when not
  // found) and score.
  MemoValue Lookup(const uint32_t* ids, int length);

  std::map<int, LmSetup> setups_;
  const LmSetup* setup_ = nullptr;
  std::unordered_map<const TrgPhrase*, std::vector<uint32_t>> word_ids_;
  std::unique_ptr<NgramCache> ngram_cache_;
  NgramCache::Ngram history_;  // scratch of Score
  NgramCache::Ngram ids_;      // scratch of Score
  gtl::FlatMemo<MemoKey, MemoValue> memo_;
};

class OfflineDistortionPenalty : public FeatureFunction {
 public:
  using FeatureFunction::FeatureFunction;

  void InitState(const Chart& chart, uint64_t* state) override { *state = 0; }
  FFValues Score(const uint64_t* prev_state, const FFContext& context, int mode,
                 uint64_t* new_state) override;
  int32_t GetStateSize() const override { return 1; }
  std::string GetFFName() const override { return "OFFLINE_DISTORTION"; }

  // The step from `state` over the span [a, b): its cost, and the next state.
  static float Step(uint64_t state, int a, int b, uint64_t* next);
};

}  // namespace morva_mt

#endif  // NLP_MORVA_MOBILE_OFFLINE_FEATURE_FUNCTIONS_H_
