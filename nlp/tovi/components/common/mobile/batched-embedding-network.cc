#include "nlp/tovi/components/common/mobile/batched-embedding-network.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/scaled-rows.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using WeightMap = Eigen::Map<const BatchedEmbeddingNetwork::ScoreMatrix>;

// Rows of an embedding dequantised at once while its products are kept.
constexpr int32_t kKeepBlockRows = 256;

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

void BatchedEmbeddingNetwork::KeepProducts() const {
  const EmbeddingNetwork::Matrix& w = network_->layer_weights(0);
  const WeightMap weights(weights_[0], w.rows, w.cols);
  const int num_spaces = network_->num_spaces();
  kept_.resize(num_spaces);
  // Each space's slots (none when its slot region does not fit the first
  // layer); every space keeps the same number of rows, within the budget.
  std::vector<int64_t> slots(num_spaces, 0);
  int64_t bytes_per_row = 0;
  for (int space = 0; space < num_spaces; ++space) {
    const int dim = network_->embedding_matrix(space).cols;
    const int64_t start = network_->SpaceOffset(space);
    const int64_t end =
        space + 1 < num_spaces ? network_->SpaceOffset(space + 1) : network_->concat_size();
    if (dim == 0 || w.cols == 0 || end > w.rows) continue;
    slots[space] = std::max<int64_t>(0, (end - start) / dim);
    bytes_per_row += slots[space] * w.cols * static_cast<int64_t>(sizeof(float));
  }
  const int64_t kept_rows = bytes_per_row > 0 ? kTableBytes / bytes_per_row : 0;
  ScoreMatrix embedded;
  for (int space = 0; space < num_spaces; ++space) {
    const EmbeddingNetwork::Matrix& embedding = network_->embedding_matrix(space);
    KeptProducts& kept = kept_[space];
    kept.tail_start = embedding.rows;
    if (slots[space] == 0) continue;
    const int64_t start = network_->SpaceOffset(space);
    const int32_t rows = static_cast<int32_t>(std::min<int64_t>(embedding.rows, kept_rows));
    const int32_t tail = std::min(rows, kReservedRows);
    kept.head_rows = rows - tail;
    kept.tail_start = embedding.rows - tail;
    kept.products.assign(slots[space], ScoreMatrix(rows, w.cols));
    // Dequantised a block of rows at a time, so that a wide embedding does
    // not need a second copy of its kept rows.
    for (int32_t first = 0; first < rows; first += kKeepBlockRows) {
      const int32_t block = std::min(kKeepBlockRows, rows - first);
      embedded.setZero(block, embedding.cols);
      for (int32_t r = 0; r < block; ++r) {
        const int32_t kept_row = first + r;
        const int32_t id = kept_row < kept.head_rows
                               ? kept_row
                               : kept.tail_start + (kept_row - kept.head_rows);
        network_->AddEmbeddingRow(space, id, 1.0f, embedded.row(r).data());
      }
      for (int64_t slot = 0; slot < slots[space]; ++slot) {
        kept.products[slot].middleRows(first, block).noalias() =
            embedded * weights.middleRows(start + slot * embedding.cols, embedding.cols);
      }
    }
  }
}

void BatchedEmbeddingNetwork::FirstLayer(const std::vector<std::vector<FeatureVector>>& features,
                                         ScoreMatrix* output) const {
  const EmbeddingNetwork::Matrix& w = network_->layer_weights(0);
  CHECK(w.rows == network_->concat_size());
  std::call_once(kept_once_, [this] { KeepProducts(); });
  const int n = static_cast<int>(features.size());
  const int num_spaces = network_->num_spaces();
  output->resize(n, w.cols);
  output->rowwise() = biases_[0];

  // A token's first-layer output is the bias plus, in one pass, the kept
  // product of each feature that has one and, for the others, the slot's
  // weight rows scaled by the feature's dequantised embedding.
  std::vector<const float*> rows;
  std::vector<float> scales;
  for (int i = 0; i < n; ++i) {
    rows.clear();
    scales.clear();
    const int token_spaces = std::min(num_spaces, static_cast<int>(features[i].size()));
    for (int space = 0; space < token_spaces; ++space) {
      const FeatureVector& vector = features[i][space];
      const int dim = network_->embedding_matrix(space).cols;
      const KeptProducts& kept = kept_[space];
      const int64_t start = network_->SpaceOffset(space);
      for (int f = 0; f < vector.size(); ++f) {
        const FeatureType& type = *vector.type(f);
        const int64_t offset = network_->SlotOffset(space, type);
        CHECK(offset + dim <= w.rows) << "feature slot outside the concatenation layer";
        const EmbeddingNetwork::EmbeddedValue decoded =
            network_->DecodeValue(space, type, vector.value(f));
        const int32_t row = kept.RowOf(decoded.id);
        if (row >= 0 && dim > 0 && offset >= start) {
          const int64_t slot = (offset - start) / dim;
          if (slot < static_cast<int64_t>(kept.products.size())) {
            rows.push_back(kept.products[slot].row(row).data());
            scales.push_back(decoded.weight);
            continue;
          }
        }
        const size_t first = scales.size();
        scales.resize(first + dim, 0.0f);
        network_->AddEmbeddingRow(space, decoded.id, decoded.weight, scales.data() + first);
        for (int k = 0; k < dim; ++k) rows.push_back(weights_[0] + (offset + k) * w.cols);
      }
    }
    AddScaledRows(rows.data(), scales.data(), static_cast<int>(rows.size()),
                  static_cast<int>(w.cols), output->row(i).data());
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
  std::vector<const float*> active_rows;
  std::vector<float> active_inputs;
  for (int l = 1; l < num_layers; ++l) {
    const EmbeddingNetwork::Matrix& w = network_->layer_weights(l);
    CHECK(w.rows == x.cols());
    const float* const weights = weights_[l];
    y.resize(n, w.cols);
    y.rowwise() = biases_[l];
    active_rows.resize(w.rows);
    active_inputs.resize(w.rows);
    for (int i = 0; i < n; ++i) {
      // The token's inputs above zero (a NaN is not), listed without
      // branches; the weight rows of the others are skipped.
      const float* input = x.row(i).data();
      const float** rows = active_rows.data();
      float* inputs = active_inputs.data();
      const float* row = weights;
      int count = 0;
      for (int j = 0; j < w.rows; ++j, row += w.cols) {
        rows[count] = row;
        inputs[count] = input[j];
        count += input[j] > 0.0f;
      }
      AddScaledRows(rows, inputs, count, w.cols, y.row(i).data());
    }
    x.swap(y);
  }
  scores->swap(x);
}

}  // namespace mobile
}  // namespace nlp_tovi
