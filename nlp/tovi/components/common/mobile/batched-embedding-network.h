// An EmbeddingNetwork evaluated for many tokens at once (a sentence's
// characters), a layer at a time, with the scores of ComputeFinalScores for
// every token within float rounding.
//
// The first layer is linear in the embedded features. The products of the
// most used ids do not depend on the sentence: for the first rows of every
// space (the vocabularies put the most frequent values first) and its last
// kReservedRows rows (space, unknown, outside the text), each slot's product
// with its block of the first layer's weights is computed on the first call
// and kept: the same number of rows in every space, at most kTableBytes
// (8 MiB) in all. A token's first-layer output is the bias plus the
// kept products of its features and, for a feature without one, the slot's
// weight rows scaled by its dequantised embedding; the tokens of a sentence
// that use a slot's weight rows share them, up to kScaledRowsGroup at a
// time. In later layers a token's input that is not above zero (NaN
// included) adds nothing, as in the per-token evaluation: groups of
// kScaledRowsGroup consecutive tokens share each weight row that one of
// them needs, the others adding zero, and a row that none needs is skipped.
// Tokens go through the layers 64 at a time; the rows are added
// by AddScaledRowsToGroups and AddScaledRowsPerToken (scaled-rows.h).
//
// The network (and what it borrows) must outlive this object. Weights are
// read in place when they are float32 at float alignment and copied to
// float32 once otherwise (bfloat16 layers, unaligned buffers); every
// layer's weights are also kept packed in panels (about 550 KiB for the
// segmentation model). A network with a weight that is not finite in any
// layer is evaluated token by token instead, so that 0 x inf is NaN exactly
// where the per-token evaluation makes it.
// ComputeFinalScores is const and may run on several threads at once.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_BATCHED_EMBEDDING_NETWORK_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_BATCHED_EMBEDDING_NETWORK_H_

#include <cstdint>
#include <vector>

#include "Eigen/Core"
#include "base/once.h"
#include "nlp/tovi/components/common/mobile/embedding-network.h"
#include "nlp/tovi/components/common/mobile/scaled-rows.h"

namespace nlp_tovi {
namespace mobile {

class BatchedEmbeddingNetwork {
 public:
  using ScoreMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

  explicit BatchedEmbeddingNetwork(const EmbeddingNetwork* network);
  BatchedEmbeddingNetwork(const BatchedEmbeddingNetwork&) = delete;
  BatchedEmbeddingNetwork& operator=(const BatchedEmbeddingNetwork&) = delete;

  // features[i] holds token i's feature vectors, one per embedding space,
  // as EmbeddingNetwork::ComputeFinalScores takes them. Replaces `scores`
  // with one row per token and one column per class.
  void ComputeFinalScores(const std::vector<std::vector<FeatureVector>>& features,
                          ScoreMatrix* scores) const;

 private:
  static constexpr int64_t kTableBytes = 8 << 20;
  static constexpr int32_t kReservedRows = 4;

  // A space's slot products kept for its rows [0, head_rows) and
  // [tail_start, rows): products[slot] has one row per kept id.
  struct KeptProducts {
    int32_t head_rows = 0;
    int32_t tail_start = 0;
    std::vector<ScoreMatrix> products;
    // The row of `id` in products[slot], or -1 when the id is not kept.
    int32_t RowOf(int32_t id) const {
      if (id < head_rows) return id;
      if (id >= tail_start) return head_rows + (id - tail_start);
      return -1;
    }
  };
  // Fills kept_; runs under kept_once_ until it returns.
  void KeepProducts() const;
  static void KeepProductsOf(const BatchedEmbeddingNetwork* network) { network->KeepProducts(); }

  // A feature without a kept product: its slot's first entry in the
  // concatenation, the slot's width, the token and where its dequantised
  // embedding starts in Scratch::embedded.
  struct SlotFeature {
    int64_t offset;
    int dim;
    int token;
    size_t values;
  };
  // The lists that AddScaledRowsToGroups and AddScaledRowsPerToken take, and
  // what the first layer gathers for them.
  struct Scratch {
    std::vector<const float*> rows;
    std::vector<float> scales;
    std::vector<int> begins;
    std::vector<float*> out_rows;
    std::vector<const float*> token_rows;
    std::vector<float> token_scales;
    std::vector<int> token_begins;
    std::vector<SlotFeature> slot_features;
    std::vector<size_t> group_ends;
    std::vector<float> embedded;
    std::vector<float> zeros;
  };
  // The first layer's outputs of features[0 .. n), in the first n rows of
  // `output` (its rows rounded up to whole groups of kScaledRowsGroup).
  void FirstLayer(const std::vector<FeatureVector>* features, int n, Scratch* scratch,
                  ScoreMatrix* output) const;
  // Layer l > 0 over the previous layer's outputs x (whole groups, the
  // first n rows real tokens).
  void HiddenLayer(int l, const ScoreMatrix& x, int n, Scratch* scratch, ScoreMatrix* y) const;

  const EmbeddingNetwork* network_;
  bool token_by_token_ = false;
  // Per layer: rows x cols float32 weights, row-major (in place or in
  // owned_weights_), and the bias.
  std::vector<const float*> weights_;
  std::vector<std::vector<float>> owned_weights_;
  std::vector<Eigen::RowVectorXf> biases_;
  // Per layer: the weights packed a panel at a time (AddScaledRowsToGroups).
  std::vector<std::vector<float>> panels_;
  int64_t PanelStride(int l) const {
    return static_cast<int64_t>(network_->layer_weights(l).rows) * kScaledRowsPanel;
  }
  mutable base::OnceType kept_once_{0};
  mutable std::vector<KeptProducts> kept_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_BATCHED_EMBEDDING_NETWORK_H_
