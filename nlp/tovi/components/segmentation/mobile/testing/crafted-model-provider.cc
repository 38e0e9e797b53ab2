/*
 * Builds a tiny network with one feature per position from the label table. Each character's
 * embedding row is a one-hot pair, set at index 1 for split or 0 for join. The identity hidden and
 * softmax layers pass that row through unchanged as the scores. The spec parameters set on the
 * proto are then copied into the task context.
 */
#include "nlp/tovi/components/segmentation/mobile/testing/crafted-model-provider.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {

CraftedModelProvider::CraftedModelProvider(
    const std::vector<std::pair<std::string, bool>>& labels, const std::string& language) {
  keys_.reserve(labels.size());
  for (const auto& entry : labels) keys_.push_back(entry.first);
  // A character's vocabulary id is its position in the table, which is also its embedding row.
  for (size_t i = 0; i < keys_.size(); ++i) chars_.emplace(keys_[i], static_cast<int>(i));
  // Rows: the table, then space, unknown and outside with (0, 0).
  const int rows = static_cast<int>(labels.size()) + 3;
  std::vector<float> embedding(rows * 2, 0.0f);
  // For example, labels {{"a", true}} give rows = 4 and embedding [0,1, 0,0, 0,0, 0,0]. Row 0
  // scores (0, 1), so label 1 wins, and the three extra rows score (0, 0).
  for (size_t i = 0; i < labels.size(); ++i) embedding[2 * i + (labels[i].second ? 1 : 0)] = 1.0f;
  EmbeddingNetworkProto proto;
  *proto.add_embeddings() = FloatMatrix(rows, 2, embedding);
  proto.add_embedding_num_features(1);
  // One identity hidden layer, identity output: the scores are the row.
  *proto.add_hidden() = FloatMatrix(2, 2, {1, 0, 0, 1});
  *proto.add_hidden_bias() = FloatMatrix(2, 1, {0, 0});
  *proto.mutable_softmax() = FloatMatrix(2, 2, {1, 0, 0, 1});
  *proto.mutable_softmax_bias() = FloatMatrix(2, 1, {0, 0});
  SetSpecParameter(&proto, "bin_segmenter_features", "offset.char");
  SetSpecParameter(&proto, "bin_segmenter_embedding_names", "chars");
  SetSpecParameter(&proto, "bin_segmenter_embedding_dims", "2");
  SetSpecParameter(&proto, "language", language);
  params_ = std::make_unique<ProtoNetworkParams>(std::move(proto));
  // UpdateTaskContext must run after the params exist, because it fills context_ from the spec
  // parameters set on the proto above.
  params_->UpdateTaskContext(&context_);
}

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi
