/*
 * Runs a small feed-forward network whose weights stay in the parameter source's bytes. The
 * constructor copies each matrix's shape, type and pointers into Matrix views and computes where
 * each space starts in the concatenation layer. A forward pass first builds that layer with
 * DecodeValue and AddEmbeddingRow. RunLayers then multiplies it through each hidden layer and the
 * final layer, switching between two scratch vectors. Every weight is read through a memcpy load,
 * so the weight bytes need no alignment.
 */
#include "nlp/tovi/components/common/mobile/embedding-network.h"

#include <algorithm>
#include <cstring>

#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// memcpy reinterprets the bits without breaking strict aliasing; the loads below rely on the same
// rule.
float FloatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Unaligned little-endian loads.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "weights are read as little-endian");
float LoadFloat(const uint8_t* p) {
  float value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}
uint16_t LoadU16(const uint8_t* p) {
  uint16_t value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}
// A bfloat16 is the top half of a float32; for example, 0x3F80 becomes 0x3F800000, which is 1.0f.
float Bfloat16ToFloat(uint16_t value) { return FloatFromBits(static_cast<uint32_t>(value) << 16); }

// The scale is read through its bytes because quant_scales may be unaligned.
float RowScale(const EmbeddingNetwork::Matrix& matrix, int row) {
  return Bfloat16ToFloat(LoadU16(reinterpret_cast<const uint8_t*>(matrix.quant_scales + row)));
}

// Either bound failing ends the process, with the index in the message.
void CheckIndex(int index, int size, const char* what) {
  CHECK(index >= 0) << "Out-of-range index for " << what << ": " << index;
  CHECK(index < size) << "Out-of-range index for " << what << ": " << index;
}

// The byte stride from one embedding row to the next; for example, 6 UINT4 columns take 3 bytes.
int RowBytes(QuantizationType type, int cols) {
  switch (type) {
    case QuantizationType::NONE:
      return 4 * cols;
    case QuantizationType::UINT8:
      return cols;
    case QuantizationType::UINT4:
      return cols / 2;
    case QuantizationType::BFLOAT16:
      return 2 * cols;
  }
  // Reached only for a value outside the enum's four cases.
  LOG(FATAL) << "Unknown quant type: " << static_cast<int>(type);
  return 0;
}

}  // namespace

// space_offset_ is a running prefix sum. Spaces of 8 columns with 2 features and 4 columns with 3
// features start at 0 and 16, and concat_size_ becomes 28.
EmbeddingNetwork::EmbeddingNetwork(const EmbeddingNetworkParams* model) : model_(model) {
  int offset_sum = 0;
  for (int i = 0; i < model_->embedding_num_features_size(); ++i) {
    space_offset_.push_back(offset_sum);
    CheckIndex(i, model_->embeddings_size(), "embedding matrix");
    Matrix matrix;
    matrix.rows = model_->embedding_num_rows(i);
    matrix.cols = model_->embedding_num_cols(i);
    matrix.elements = model_->embeddings_weights(i);
    matrix.quant_type = model_->embeddings_quant_type(i);
    matrix.quant_scales = model_->embeddings_quant_scale(i);
    embedding_matrices_.push_back(matrix);
    offset_sum += matrix.cols * model_->embedding_num_features(i);
    row_bytes_.push_back(RowBytes(matrix.quant_type, matrix.cols));
  }
  concat_size_ = offset_sum;

  CHECK(model_->hidden_size() == model_->hidden_bias_size());
  for (int i = 0; i < model_->hidden_size(); ++i) {
    CheckIndex(i, model_->hidden_size(), "hidden layer");
    Matrix weights;
    weights.rows = model_->hidden_num_rows(i);
    weights.cols = model_->hidden_num_cols(i);
    weights.quant_type = model_->hidden_weights_quant_type(i);
    weights.elements = model_->hidden_weights(i);
    layer_weights_.push_back(weights);

    CheckIndex(i, model_->hidden_bias_size(), "hidden layer bias");
    Matrix bias;
    bias.rows = model_->hidden_bias_num_rows(i);
    bias.cols = model_->hidden_bias_num_cols(i);
    bias.elements = model_->hidden_bias_weights(i);
    CHECK_EQ(1, bias.cols);
    layer_biases_.push_back(bias);
  }

  // The softmax layer is appended last, so layer_weights_ always ends with it and every forward
  // pass runs at least one layer.
  CHECK(model_->HasSoftmax());
  Matrix softmax;
  softmax.rows = model_->softmax_rows(0);
  softmax.cols = model_->softmax_cols(0);
  softmax.quant_type = model_->softmax_weights_quant_type(0);
  softmax.elements = model_->softmax_weights(0);
  layer_weights_.push_back(softmax);

  Matrix softmax_bias;
  softmax_bias.rows = model_->softmax_bias_rows(0);
  softmax_bias.cols = model_->softmax_bias_cols(0);
  softmax_bias.elements = model_->softmax_bias_weights(0);
  CHECK_EQ(1, softmax_bias.cols);
  layer_biases_.push_back(softmax_bias);
}

// Validation runs before construction, so the constructor's fatal checks cannot fire for
// parameters that passed it.
std::unique_ptr<EmbeddingNetwork> EmbeddingNetwork::CreateValidated(
    const EmbeddingNetworkParams* model, std::string* error) {
  if (model == nullptr) {
    *error = "no network parameters";
    return nullptr;
  }
  if (!ValidateEmbeddingNetworkParams(*model, error)) return nullptr;
  return std::make_unique<EmbeddingNetwork>(model);
}

int64_t EmbeddingNetwork::SlotOffset(int space, const FeatureType& type) const {
  // Each slot is one embedding row wide: a space offset of 16, 4 columns and base 2 give 24.
  return space_offset_[space] + static_cast<int64_t>(embedding_matrices_[space].cols) * type.base();
}

EmbeddingNetwork::EmbeddedValue EmbeddingNetwork::DecodeValue(int space, const FeatureType& type,
                                                              FeatureValue value) const {
  const Matrix& embedding_matrix = embedding_matrices_[space];
  // The low 32 bits are taken as a signed id. A low word with its top bit set becomes negative,
  // and the check below refuses it.
  const int32_t feature_id = static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFF);
  CHECK(feature_id >= 0);
  CHECK(feature_id < embedding_matrix.rows);
  EmbeddedValue decoded;
  decoded.id = feature_id;
  // For other types the weight keeps its default of 1.
  if (type.is_continuous()) {
    decoded.weight = FloatFromBits(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
  }
  return decoded;
}

void EmbeddingNetwork::AddEmbeddingRow(int space, int32_t id, float weight, float* out) const {
  const Matrix& embedding_matrix = embedding_matrices_[space];
  const int embedding_dim = embedding_matrix.cols;
  // row_bytes_ gives the stride for the stored type, and the int64 product keeps large ids from
  // overflowing int.
  const uint8_t* row = embedding_matrix.elements + static_cast<int64_t>(id) * row_bytes_[space];
  switch (embedding_matrix.quant_type) {
    case QuantizationType::NONE:
      for (int k = 0; k < embedding_dim; ++k) out[k] += LoadFloat(row + 4 * k) * weight;
      break;
    case QuantizationType::UINT8: {
      // The caller's weight is folded into the row scale once, so each element costs one multiply.
      // A byte of 200 adds 72 x scale.
      const float scale = weight * RowScale(embedding_matrix, id);
      for (int k = 0; k < embedding_dim; ++k) {
        out[k] += static_cast<float>(static_cast<int>(row[k]) - 128) * scale;
      }
      break;
    }
    case QuantizationType::UINT4: {
      const float scale = weight * RowScale(embedding_matrix, id);
      // Each byte holds two columns, high nibble first. The nibble moves to the top four bits, 8
      // fills the low bits, and 128 is subtracted. For the byte 0xA3 the two columns get 40 x
      // scale and -72 x scale.
      for (int k = 0; k < embedding_dim / 2; ++k) {
        const uint8_t b = row[k];
        out[2 * k] += static_cast<float>(static_cast<int>((b & 0xF0) | 8) - 128) * scale;
        out[2 * k + 1] += static_cast<float>(static_cast<int>(((b << 4) & 0xF0) | 8) - 128) * scale;
      }
      break;
    }
    case QuantizationType::BFLOAT16:
      // Accepted by the constructor; no parameter source produces such
      // embeddings and they add nothing.
      break;
  }
}

float EmbeddingNetwork::LayerWeight(const Matrix& weights, int64_t index) {
  switch (weights.quant_type) {
    case QuantizationType::NONE:
      return LoadFloat(weights.elements + 4 * index);
    case QuantizationType::BFLOAT16:
      return Bfloat16ToFloat(LoadU16(weights.elements + 2 * index));
    default:
      LOG(FATAL) << "Unsupported weights quantization type: "
                 << static_cast<int>(weights.quant_type);
  }
  // Not reached, because the default case ends the process.
  return 0.0f;
}

void EmbeddingNetwork::BuildConcatLayer(const std::vector<FeatureVector>& features,
                                        std::vector<float>* concat) const {
  // Zeroed first because features add into their slots. A space with no vector or no features
  // stays zero.
  concat->assign(concat_size_, 0.0f);
  // Feature vectors beyond the number of embedding spaces are ignored.
  const int num_spaces =
      std::min(static_cast<int>(features.size()), static_cast<int>(embedding_matrices_.size()));
  for (int space = 0; space < num_spaces; ++space) {
    const FeatureVector& vector = features[space];
    const int embedding_dim = embedding_matrices_[space].cols;
    for (int f = 0; f < vector.size(); ++f) {
      const FeatureType& type = *vector.type(f);
      const int64_t feature_offset = SlotOffset(space, type);
      // Bases are never negative, so the unsigned comparison is exact.
      CHECK(feature_offset + embedding_dim <= concat->size());
      const EmbeddedValue decoded = DecodeValue(space, type, vector.value(f));
      AddEmbeddingRow(space, decoded.id, decoded.weight, concat->data() + feature_offset);
    }
  }
}

void EmbeddingNetwork::RunLayers(const std::vector<FeatureVector>& features,
                                 std::vector<float>* scores) const {
  std::vector<float> input;
  BuildConcatLayer(features, &input);
  // Hidden layers alternate between two buffers, so a layer never writes the vector it reads. The
  // last layer writes straight into scores.
  std::vector<float> scratch[2];
  const std::vector<float>* x = &input;
  const int num_layers = static_cast<int>(layer_weights_.size());
  for (int l = 0; l < num_layers; ++l) {
    const Matrix& weights = layer_weights_[l];
    const Matrix& bias = layer_biases_[l];
    std::vector<float>* y = (l == num_layers - 1) ? scores : &scratch[l % 2];
    // Each layer's outputs start from its bias, and then every input adds its weight row.
    y->resize(bias.rows);
    for (int k = 0; k < bias.rows; ++k) (*y)[k] = LoadFloat(bias.elements + 4 * k);
    const int y_size = static_cast<int>(y->size());
    const int x_size = static_cast<int>(x->size());
    CHECK(weights.cols == y_size);
    CHECK(weights.rows == x_size);
    const int cols = weights.cols;
    // Rows are inputs and columns are outputs, so step j adds xj times row j to every output.
    for (int j = 0; j < weights.rows; ++j) {
      const float xj = (*x)[j];
      // Applies the rectifier to the previous layer's outputs as they are read: an input at or
      // below zero, or NaN, adds nothing. The concatenation layer (l == 0) is used unrectified,
      // and the final outputs are never rectified.
      if (l != 0 && !(xj > 0)) continue;
      switch (weights.quant_type) {
        case QuantizationType::NONE: {
          // __restrict tells the compiler that the weight bytes and the output vector do not
          // overlap.
          const uint8_t* __restrict row = weights.elements + static_cast<int64_t>(j) * cols * 4;
          float* __restrict out = y->data();
          for (int k = 0; k < cols; ++k) out[k] += LoadFloat(row + 4 * k) * xj;
          break;
        }
        case QuantizationType::BFLOAT16: {
          const uint8_t* __restrict row = weights.elements + static_cast<int64_t>(j) * cols * 2;
          float* __restrict out = y->data();
          for (int k = 0; k < cols; ++k) out[k] += Bfloat16ToFloat(LoadU16(row + 2 * k)) * xj;
          break;
        }
        default:
          LOG(FATAL) << "Unsupported weights quantization type: "
                     << static_cast<int>(weights.quant_type);
      }
    }
    x = y;
  }
}

// scores ends with one value per row of the final bias, and its old contents are replaced.
void EmbeddingNetwork::ComputeFinalScores(const std::vector<FeatureVector>& features,
                                          std::vector<float>* scores) const {
  RunLayers(features, scores);
}

}  // namespace mobile
}  // namespace nlp_tovi
