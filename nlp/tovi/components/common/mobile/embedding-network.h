// A small feed-forward network over embedded features. Input: one
// FeatureVector per embedding space; each feature (type, value) adds row
// `id` (the value's low 32 bits) of its space's embedding matrix, scaled by
// the float in the value's high 32 bits for continuous types, into the
// d-wide slot `base` of the space's part of the concatenation layer. Hidden
// layers are fully connected with rectified-linear units (inputs <= 0 of a
// hidden layer are skipped); the final layer's outputs are returned as
// scores, not normalised.
//
// The parameters (and the bytes they point into) must outlive the network.
// Every inconsistency is a fatal check: build networks for models read from
// files with CreateValidated, which refuses inconsistent parameters first.
// ComputeFinalScores is const and may run on several threads at once.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/embedding-network-params.h"
#include "nlp/tovi/components/common/mobile/fel/feature-extractor.h"

namespace nlp_tovi {
namespace mobile {

class EmbeddingNetwork {
 public:
  // A view of one matrix; the bytes are borrowed.
  struct Matrix {
    int32_t rows = 0;
    int32_t cols = 0;
    QuantizationType quant_type = QuantizationType::NONE;
    const uint8_t* elements = nullptr;
    const uint16_t* quant_scales = nullptr;
  };

  // Fatal on any inconsistency of `model`.
  explicit EmbeddingNetwork(const EmbeddingNetworkParams* model);
  virtual ~EmbeddingNetwork() = default;
  EmbeddingNetwork(const EmbeddingNetwork&) = delete;
  EmbeddingNetwork& operator=(const EmbeddingNetwork&) = delete;

  // Null (with the reason in *error) when ValidateEmbeddingNetworkParams
  // refuses `model`; otherwise a network that cannot fail a check on its
  // own construction or on a forward pass whose feature ids are in range.
  static std::unique_ptr<EmbeddingNetwork> CreateValidated(const EmbeddingNetworkParams* model,
                                                           std::string* error);

  // Replaces `scores` with one score per class.
  void ComputeFinalScores(const std::vector<FeatureVector>& features,
                          std::vector<float>* scores) const;

  int concat_size() const { return concat_size_; }
  int num_spaces() const { return static_cast<int>(embedding_matrices_.size()); }
  const Matrix& embedding_matrix(int i) const { return embedding_matrices_[i]; }
  // The hidden layers in order, then the final layer.
  int num_layers() const { return static_cast<int>(layer_weights_.size()); }
  const Matrix& layer_weights(int l) const { return layer_weights_[l]; }
  const Matrix& layer_bias(int l) const { return layer_biases_[l]; }

  // Start in the concatenation layer of the slot of features of `type` in
  // space `space` (unchecked).
  int64_t SlotOffset(int space, const FeatureType& type) const;
  // Start in the concatenation layer of space `space`'s slots (they are
  // contiguous, the spaces in order).
  int64_t SpaceOffset(int space) const { return space_offset_[space]; }
  // A feature value of space `space`: it adds `weight` times embedding row
  // `id` into its slot. Fatal when the row is out of range.
  struct EmbeddedValue {
    int32_t id = 0;
    float weight = 1.0f;
  };
  EmbeddedValue DecodeValue(int space, const FeatureType& type, FeatureValue value) const;

  // out[k] += weight x element k of row `id` of space `space`, for every
  // column k (`id` must be in range).
  void AddEmbeddingRow(int space, int32_t id, float weight, float* out) const;

  // Element `index` (row-major) of a layer's weights, float32 or bfloat16
  // (fatal for other types).
  static float LayerWeight(const Matrix& weights, int64_t index);

 private:
  void BuildConcatLayer(const std::vector<FeatureVector>& features,
                        std::vector<float>* concat) const;
  void RunLayers(const std::vector<FeatureVector>& features, std::vector<float>* scores) const;

  const EmbeddingNetworkParams* model_;
  std::vector<Matrix> embedding_matrices_;
  std::vector<int> row_bytes_;
  std::vector<int> space_offset_;
  int concat_size_ = 0;
  std::vector<Matrix> layer_weights_;
  std::vector<Matrix> layer_biases_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_H_
