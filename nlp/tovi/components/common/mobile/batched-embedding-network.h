// An EmbeddingNetwork evaluated for many tokens at once (a sentence's
// characters), a layer at a time, with the scores of ComputeFinalScores for
// every token within float rounding.
//
// The first layer is linear in the embedded features, so every distinct
// (space, feature id) of the batch is dequantised once and multiplied once
// (one Eigen product per slot) by the slot's block of the first layer's
// weights; a token's first-layer output is the bias plus the products of its
// own features. In later layers a token's input that is not above zero (NaN
// included) skips its weight row, as in the per-token evaluation; the rows
// of its active inputs are added four at a time into its output row.
//
// The network (and what it borrows) must outlive this object. Weights are
// read in place when they are float32 at float alignment and copied to
// float32 once otherwise (bfloat16 layers, unaligned buffers). A network
// whose first layer holds a weight that is not finite is evaluated token by
// token instead, so that 0 x inf stays NaN where the dense layer makes it.
// ComputeFinalScores is const and may run on several threads at once.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_BATCHED_EMBEDDING_NETWORK_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_BATCHED_EMBEDDING_NETWORK_H_

#include <vector>

#include "Eigen/Core"
#include "nlp/tovi/components/common/mobile/embedding-network.h"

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
  void FirstLayer(const std::vector<std::vector<FeatureVector>>& features,
                  ScoreMatrix* output) const;

  const EmbeddingNetwork* network_;
  bool token_by_token_ = false;
  // Per layer: rows x cols float32 weights, row-major (in place or in
  // owned_weights_), and the bias.
  std::vector<const float*> weights_;
  std::vector<std::vector<float>> owned_weights_;
  std::vector<Eigen::RowVectorXf> biases_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_BATCHED_EMBEDDING_NETWORK_H_
