#include "nlp/tovi/components/common/mobile/batched-embedding-network.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "absl/container/flat_hash_map.h"
#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using WeightMap = Eigen::Map<const BatchedEmbeddingNetwork::ScoreMatrix>;

bool FloatAligned(const uint8_t* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(float) == 0;
}

}  // namespace

BatchedEmbeddingNetwork::BatchedEmbeddingNetwork(const EmbeddingNetwork* network)
    : network_(network) {
  const int num_layers = network_->num_layers();
  owned_weights_.resize(num_layers);
  for (int l = 0; l < num_layers; ++l) {
    const EmbeddingNetwork::Matrix& w = network_->layer_weights(l);
    const int64_t size = static_cast<int64_t>(w.rows) * w.cols;
    if (w.quant_type == QuantizationType::NONE && FloatAligned(w.elements)) {
      weights_.push_back(reinterpret_cast<const float*>(w.elements));
    } else {
      std::vector<float>& copy = owned_weights_[l];
      copy.resize(size);
      for (int64_t k = 0; k < size; ++k) copy[k] = EmbeddingNetwork::LayerWeight(w, k);
      weights_.push_back(copy.data());
    }
    if (l == 0) {
      for (int64_t k = 0; k < size; ++k) {
        if (!std::isfinite(weights_[0][k])) token_by_token_ = true;
      }
    }
    const EmbeddingNetwork::Matrix& b = network_->layer_bias(l);
    CHECK_EQ(b.rows, w.cols);
    Eigen::RowVectorXf bias(b.rows);
    std::memcpy(bias.data(), b.elements, sizeof(float) * b.rows);
    biases_.push_back(std::move(bias));
  }
}

void BatchedEmbeddingNetwork::FirstLayer(const std::vector<std::vector<FeatureVector>>& features,
                                         ScoreMatrix* output) const {
  const EmbeddingNetwork::Matrix& w = network_->layer_weights(0);
  CHECK(w.rows == network_->concat_size());
  const WeightMap weights(weights_[0], w.rows, w.cols);
  const int n = static_cast<int>(features.size());
  output->resize(n, w.cols);
  output->rowwise() = biases_[0];

  // One space at a time: the distinct ids, their dequantised rows, one
  // product per used slot, then every token adds the products of its
  // features.
  struct Use {
    int token;
    int slot;
    int unique;
    float weight;
  };
  std::vector<Use> uses;
  std::vector<int32_t> ids;
  absl::flat_hash_map<int32_t, int> unique_of_id;
  std::vector<int64_t> slot_offsets;
  absl::flat_hash_map<int64_t, int> slot_of_offset;
  ScoreMatrix embedded;
  std::vector<ScoreMatrix> products;
  for (int space = 0; space < network_->num_spaces(); ++space) {
    const int dim = network_->embedding_matrix(space).cols;
    uses.clear();
    ids.clear();
    unique_of_id.clear();
    slot_offsets.clear();
    slot_of_offset.clear();
    for (int i = 0; i < n; ++i) {
      if (space >= static_cast<int>(features[i].size())) continue;
      const FeatureVector& vector = features[i][space];
      for (int f = 0; f < vector.size(); ++f) {
        const FeatureType& type = *vector.type(f);
        const int64_t offset = network_->SlotOffset(space, type);
        CHECK(offset + dim <= w.rows) << "feature slot outside the concatenation layer";
        const EmbeddingNetwork::EmbeddedValue decoded =
            network_->DecodeValue(space, type, vector.value(f));
        const auto id = unique_of_id.try_emplace(decoded.id, static_cast<int>(ids.size()));
        if (id.second) ids.push_back(decoded.id);
        const auto slot =
            slot_of_offset.try_emplace(offset, static_cast<int>(slot_offsets.size()));
        if (slot.second) slot_offsets.push_back(offset);
        uses.push_back({i, slot.first->second, id.first->second, decoded.weight});
      }
    }
    if (uses.empty() || dim == 0) continue;
    embedded.setZero(static_cast<Eigen::Index>(ids.size()), dim);
    for (size_t u = 0; u < ids.size(); ++u) {
      network_->AddEmbeddingRow(space, ids[u], 1.0f, embedded.row(u).data());
    }
    products.resize(slot_offsets.size());
    for (size_t s = 0; s < slot_offsets.size(); ++s) {
      products[s].noalias() = embedded * weights.middleRows(slot_offsets[s], dim);
    }
    for (const Use& use : uses) {
      if (use.weight == 1.0f) {
        output->row(use.token) += products[use.slot].row(use.unique);
      } else {
        output->row(use.token) += use.weight * products[use.slot].row(use.unique);
      }
    }
  }
}

void BatchedEmbeddingNetwork::ComputeFinalScores(
    const std::vector<std::vector<FeatureVector>>& features, ScoreMatrix* scores) const {
  const int n = static_cast<int>(features.size());
  const int num_layers = network_->num_layers();
  if (token_by_token_) {
    scores->resize(n, network_->layer_weights(num_layers - 1).cols);
    std::vector<float> row;
    for (int i = 0; i < n; ++i) {
      network_->ComputeFinalScores(features[i], &row);
      scores->row(i) = Eigen::Map<const Eigen::RowVectorXf>(row.data(), row.size());
    }
    return;
  }
  ScoreMatrix x;
  FirstLayer(features, &x);
  ScoreMatrix y;
  std::vector<int> active;
  for (int l = 1; l < num_layers; ++l) {
    const EmbeddingNetwork::Matrix& w = network_->layer_weights(l);
    CHECK(w.rows == x.cols());
    const WeightMap weights(weights_[l], w.rows, w.cols);
    y.resize(n, w.cols);
    y.rowwise() = biases_[l];
    active.resize(w.rows);
    for (int i = 0; i < n; ++i) {
      // The token's inputs above zero (a NaN is not), listed without
      // branches; the weight rows of the others are skipped. Four rows go
      // into one pass over the output row.
      const float* input = x.row(i).data();
      int count = 0;
      for (int j = 0; j < w.rows; ++j) {
        active[count] = j;
        count += input[j] > 0.0f;
      }
      auto out = y.row(i);
      int k = 0;
      for (; k + 4 <= count; k += 4) {
        const int* j = &active[k];
        out += input[j[0]] * weights.row(j[0]) + input[j[1]] * weights.row(j[1]) +
               input[j[2]] * weights.row(j[2]) + input[j[3]] * weights.row(j[3]);
      }
      for (; k < count; ++k) out += input[active[k]] * weights.row(active[k]);
    }
    x.swap(y);
  }
  scores->swap(x);
}

}  // namespace mobile
}  // namespace nlp_tovi
