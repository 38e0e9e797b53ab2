#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"

#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {

QuantizationType ProtoNetworkParams::Type(const MatrixParams& matrix) {
  return static_cast<QuantizationType>(MatrixQuantType(matrix));
}

const uint8_t* ProtoNetworkParams::Elements(const MatrixParams& matrix) {
  if (MatrixQuantType(matrix) == 0) {
    return reinterpret_cast<const uint8_t*>(matrix.float_values().data());
  }
  return reinterpret_cast<const uint8_t*>(matrix.quant_weights().data());
}

const uint16_t* ProtoNetworkParams::embeddings_quant_scale(int i) const {
  const int type = MatrixQuantType(proto_.embeddings(i));
  if (type != 1 && type != 2) return nullptr;
  // The network reads scales bytewise, so an unaligned pointer is fine.
  return reinterpret_cast<const uint16_t*>(proto_.embeddings(i).col_scales().data());
}

const TaskSpec* ProtoNetworkParams::GetTaskSpec() const {
  if (!proto_.HasExtension(task_spec)) return nullptr;
  return &proto_.GetExtension(task_spec);
}

MatrixParams FloatMatrix(int rows, int cols, const std::vector<float>& values) {
  MatrixParams matrix;
  matrix.set_rows(rows);
  matrix.set_cols(cols);
  for (float value : values) matrix.add_float_values(value);
  return matrix;
}

MatrixParams QuantMatrix(int rows, int cols, QuantizationType type, const std::string& bytes,
                         const std::vector<uint16_t>& scales) {
  MatrixParams matrix;
  matrix.set_rows(rows);
  matrix.set_cols(cols);
  matrix.set_quant_type(static_cast<int>(type));
  matrix.set_quant_weights(bytes);
  std::string scale_bytes;
  for (uint16_t scale : scales) {
    scale_bytes.push_back(static_cast<char>(scale & 0xFF));
    scale_bytes.push_back(static_cast<char>(scale >> 8));
  }
  if (!scales.empty()) matrix.set_col_scales(scale_bytes);
  return matrix;
}

std::vector<float> PseudoRandomWeights(int n, uint32_t seed) {
  std::vector<float> values(n);
  uint32_t state = seed;
  for (float& value : values) {
    state = state * 1664525u + 1013904223u;
    value = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return values;
}

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi
