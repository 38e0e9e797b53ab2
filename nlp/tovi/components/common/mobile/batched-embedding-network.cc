#include "nlp/tovi/components/common/mobile/batched-embedding-network.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/logging.h"
#include "base/once.h"
#include "nlp/tovi/components/common/mobile/scaled-rows.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using WeightMap = Eigen::Map<const BatchedEmbeddingNetwork::ScoreMatrix>;

// Rows of an embedding dequantised at once while its products are kept.
constexpr int32_t kKeepBlockRows = 256;
// Tokens that go through the layers together.
constexpr int kTokensAtOnce = 64;

bool FloatAligned(const uint8_t* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(float) == 0;
}

// Eigen's resize frees the old block before allocating the new one and, when
// that allocation throws, keeps the freed pointer, which the destructor then
// frees again. Emptying the matrix first (which cannot throw) leaves it
// empty and sound when the allocation fails.
void ResizeScores(BatchedEmbeddingNetwork::ScoreMatrix* m, Eigen::Index rows, Eigen::Index cols) {
  if (m->rows() * m->cols() != rows * cols) m->resize(0, 0);
  m->resize(rows, cols);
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
    for (int64_t k = 0; k < size; ++k) {
      if (!std::isfinite(weights_.back()[k])) token_by_token_ = true;
    }
    // The weights again a panel of kScaledRowsPanel columns at a time, the
    // last one filled up with zeros.
    const int64_t panels = (w.cols + kScaledRowsPanel - 1) / kScaledRowsPanel;
    std::vector<float> packed(panels * w.rows * kScaledRowsPanel, 0.0f);
    for (int64_t j = 0; j < w.rows; ++j) {
      for (int64_t c = 0; c < w.cols; ++c) {
        packed[((c / kScaledRowsPanel) * w.rows + j) * kScaledRowsPanel + c % kScaledRowsPanel] =
            weights_.back()[j * w.cols + c];
      }
    }
    panels_.push_back(std::move(packed));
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
  // Built aside and published whole: a throw leaves kept_ empty for the
  // next call's retry (base::OnceInit).
  std::vector<KeptProducts> all_kept(num_spaces);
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
    KeptProducts& kept = all_kept[space];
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
      ResizeScores(&embedded, block, embedding.cols);
      embedded.setZero();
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
  kept_.swap(all_kept);
}

void BatchedEmbeddingNetwork::FirstLayer(const std::vector<FeatureVector>* features, int n,
                                         Scratch* scratch, ScoreMatrix* output) const {
  constexpr int kGroup = kScaledRowsGroup;
  const EmbeddingNetwork::Matrix& w = network_->layer_weights(0);
  CHECK(w.rows == network_->concat_size());
  const int num_spaces = network_->num_spaces();
  const int groups = (n + kGroup - 1) / kGroup;
  ResizeScores(output, static_cast<int64_t>(groups) * kGroup, w.cols);
  output->rowwise() = biases_[0];

  // A token's first-layer output is the bias plus the kept product of each
  // feature that has one (listed per token) and, for the others, the slot's
  // weight rows scaled by the feature's dequantised embedding. The latter
  // are listed per slot, kGroup tokens at a time, so that a slot's weight
  // rows are read once for every kGroup tokens that use them.
  std::vector<const float*>& kept_rows = scratch->token_rows;
  std::vector<float>& kept_scales = scratch->token_scales;
  std::vector<int>& kept_begins = scratch->token_begins;
  std::vector<SlotFeature>& slot_features = scratch->slot_features;
  std::vector<float>& embedded = scratch->embedded;
  kept_rows.clear();
  kept_scales.clear();
  kept_begins.assign(n + 1, 0);
  slot_features.clear();
  embedded.clear();
  for (int t = 0; t < n; ++t) {
    kept_begins[t] = static_cast<int>(kept_rows.size());
    const int token_spaces = std::min(num_spaces, static_cast<int>(features[t].size()));
    for (int space = 0; space < token_spaces; ++space) {
      const FeatureVector& vector = features[t][space];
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
            kept_rows.push_back(kept.products[slot].row(row).data());
            kept_scales.push_back(decoded.weight);
            continue;
          }
        }
        if (dim == 0) continue;
        slot_features.push_back({offset, dim, t, embedded.size()});
        embedded.resize(embedded.size() + dim, 0.0f);
        network_->AddEmbeddingRow(space, decoded.id, decoded.weight,
                                  embedded.data() + slot_features.back().values);
      }
    }
  }
  kept_begins[n] = static_cast<int>(kept_rows.size());

  // Slot by slot (a token's slots in order), kGroup tokens a group; a group
  // of fewer tokens ends with null output rows.
  std::stable_sort(slot_features.begin(), slot_features.end(),
                   [](const SlotFeature& a, const SlotFeature& b) { return a.offset < b.offset; });
  // Features of one token in one slot (now side by side) add their
  // embeddings, so that a token appears once in a group.
  size_t merged = 0;
  for (size_t i = 0; i < slot_features.size(); ++i) {
    const SlotFeature feature = slot_features[i];
    if (merged > 0 && slot_features[merged - 1].offset == feature.offset &&
        slot_features[merged - 1].token == feature.token) {
      const size_t into = slot_features[merged - 1].values;
      for (int k = 0; k < feature.dim; ++k) embedded[into + k] += embedded[feature.values + k];
    } else {
      slot_features[merged++] = feature;
    }
  }
  slot_features.resize(merged);
  std::vector<const float*>& rows = scratch->rows;
  std::vector<float>& scales = scratch->scales;
  std::vector<int>& begins = scratch->begins;
  std::vector<float*>& out_rows = scratch->out_rows;
  // The groups first (slot_groups of them, `count` rows in all), then
  // their rows and scales.
  std::vector<size_t>& group_ends = scratch->group_ends;
  group_ends.clear();
  int count = 0;
  for (size_t first = 0; first < slot_features.size();) {
    size_t end = first;
    while (end < slot_features.size() && end - first < kGroup &&
           slot_features[end].offset == slot_features[first].offset) {
      ++end;
    }
    group_ends.push_back(end);
    count += slot_features[first].dim;
    first = end;
  }
  const int slot_groups = static_cast<int>(group_ends.size());
  rows.resize(count);
  scales.resize(static_cast<size_t>(count) * kGroup);
  begins.assign(slot_groups + 1, 0);
  out_rows.assign(static_cast<size_t>(slot_groups) * kGroup, nullptr);
  count = 0;
  for (int g = 0; g < slot_groups; ++g) {
    const size_t first = g == 0 ? 0 : group_ends[g - 1];
    const size_t end = group_ends[g];
    const SlotFeature& slot = slot_features[first];
    const float* row = panels_[0].data() + slot.offset * kScaledRowsPanel;
    for (int k = 0; k < slot.dim; ++k) rows[count + k] = row + k * kScaledRowsPanel;
    // Scales of the tokens a group lacks are never read.
    for (size_t i = first; i < end; ++i) {
      const float* values = embedded.data() + slot_features[i].values;
      float* group_scales = scales.data() + static_cast<size_t>(count) * kGroup + (i - first);
      for (int k = 0; k < slot.dim; ++k) group_scales[k * kGroup] = values[k];
      out_rows[g * kGroup + (i - first)] = output->row(slot_features[i].token).data();
    }
    count += slot.dim;
    begins[g + 1] = count;
  }
  AddScaledRowsToGroups(rows.data(), PanelStride(0), scales.data(), begins.data(),
                        slot_groups, static_cast<int>(w.cols), out_rows.data());
  AddScaledRowsPerToken(kept_rows.data(), kept_scales.data(), kept_begins.data(), n,
                        static_cast<int>(w.cols), output->data());
}

void BatchedEmbeddingNetwork::HiddenLayer(int l, const ScoreMatrix& x, int n, Scratch* scratch,
                                          ScoreMatrix* y) const {
  constexpr int kGroup = kScaledRowsGroup;
  const EmbeddingNetwork::Matrix& w = network_->layer_weights(l);
  CHECK(w.rows == x.cols());
  const int groups = static_cast<int>(x.rows()) / kGroup;
  ResizeScores(y, x.rows(), w.cols);
  y->rowwise() = biases_[l];
  scratch->rows.resize(static_cast<size_t>(groups) * w.rows);
  scratch->scales.resize(scratch->rows.size() * kGroup);
  scratch->begins.assign(groups + 1, 0);
  const float** const rows = scratch->rows.data();
  float* const scales = scratch->scales.data();
  int* const begins = scratch->begins.data();
  const float* const panel = panels_[l].data();
  const int num_rows = w.rows;
  scratch->zeros.assign(num_rows, 0.0f);
  const float* const zeros = scratch->zeros.data();
  // A token's input that is not above zero (a NaN is not) adds nothing: its
  // scale is zero, and a weight row that no token of the group needs is not
  // listed.
  int count = 0;
  for (int g = 0; g < groups; ++g) {
    const float* inputs[kGroup];
    for (int i = 0; i < kGroup; ++i) {
      // The rows past the real tokens read zeros.
      inputs[i] = g * kGroup + i < n ? x.row(g * kGroup + i).data() : zeros;
    }
    count += ListPositiveInputs(inputs, num_rows, panel, kScaledRowsPanel, rows + count,
                                scales + static_cast<size_t>(count) * kGroup);
    begins[g + 1] = count;
  }
  std::vector<float*>& out_rows = scratch->out_rows;
  out_rows.resize(static_cast<size_t>(groups) * kGroup);
  for (size_t t = 0; t < out_rows.size(); ++t) {
    out_rows[t] = static_cast<int>(t) < n ? y->row(t).data() : nullptr;
  }
  AddScaledRowsToGroups(rows, PanelStride(l), scales, begins, groups, w.cols, out_rows.data());
}

void BatchedEmbeddingNetwork::ComputeFinalScores(
    const std::vector<std::vector<FeatureVector>>& features, ScoreMatrix* scores) const {
  const int n = static_cast<int>(features.size());
  const int num_layers = network_->num_layers();
  ResizeScores(scores, n, network_->layer_weights(num_layers - 1).cols);
  if (token_by_token_) {
    std::vector<float> row;
    for (int i = 0; i < n; ++i) {
      network_->ComputeFinalScores(features[i], &row);
      scores->row(i) = Eigen::Map<const Eigen::RowVectorXf>(row.data(), row.size());
    }
    return;
  }
  base::OnceInit(&kept_once_, &KeepProductsOf, this);
  // Tokens go through the layers kTokensAtOnce at a time, so that the lists
  // of rows stay small whatever the sentence's length.
  Scratch scratch;
  ScoreMatrix x;
  ScoreMatrix y;
  for (int first = 0; first < n; first += kTokensAtOnce) {
    const int count = std::min(kTokensAtOnce, n - first);
    FirstLayer(features.data() + first, count, &scratch, &x);
    for (int l = 1; l < num_layers; ++l) {
      HiddenLayer(l, x, count, &scratch, &y);
      x.swap(y);
    }
    scores->middleRows(first, count) = x.topRows(count);
  }
}

}  // namespace mobile
}  // namespace nlp_tovi
