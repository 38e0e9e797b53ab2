#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"

#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {

// Casts the matrix's integer quant type to the enum unchecked, so a value with no enumerator
// passes through as is.
QuantizationType ProtoNetworkParams::Type(const MatrixParams& matrix) {
  return static_cast<QuantizationType>(MatrixQuantType(matrix));
}

// Picks the backing bytes by quant type: type 0 serves float_values reinterpreted as bytes, every
// other type serves quant_weights; pointers stay valid only while the matrix message is unchanged.
const uint8_t* ProtoNetworkParams::Elements(const MatrixParams& matrix) {
  if (MatrixQuantType(matrix) == 0) {
    return reinterpret_cast<const uint8_t*>(matrix.float_values().data());
  }
  return reinterpret_cast<const uint8_t*>(matrix.quant_weights().data());
}

// Only quant types 1 and 2 get scales; any other type, float matrices included, returns nullptr,
// so callers must check before reading.
const uint16_t* ProtoNetworkParams::embeddings_quant_scale(int i) const {
  const int type = MatrixQuantType(proto_.embeddings(i));
  if (type != 1 && type != 2) return nullptr;
  // The network reads scales bytewise, so an unaligned pointer is fine.
  return reinterpret_cast<const uint16_t*>(proto_.embeddings(i).col_scales().data());
}

// Returns nullptr when the message carries no task_spec extension; otherwise points into proto_,
// valid while this object lives.
const TaskSpec* ProtoNetworkParams::GetTaskSpec() const {
  if (!proto_.HasExtension(task_spec)) return nullptr;
  return &proto_.GetExtension(task_spec);
}

// Copies values in order without checking that their count is rows * cols, which lets callers
// build malformed matrices on purpose.
MatrixParams FloatMatrix(int rows, int cols, const std::vector<float>& values) {
  MatrixParams matrix;
  matrix.set_rows(rows);
  matrix.set_cols(cols);
  for (float value : values) matrix.add_float_values(value);
  return matrix;
}

// Packs each 16-bit scale little-endian, two bytes per scale: 0x3C00 becomes bytes 0x00, 0x3C.
// col_scales is left unset when scales is empty.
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

// A linear congruential step per value; the top 24 bits of the 32-bit state, divided by 2^24, lie
// in [0, 1), and subtracting 0.5 gives [-0.5, 0.5). The same seed always gives the same sequence.
std::vector<float> PseudoRandomWeights(int n, uint32_t seed) {
  std::vector<float> values(n);
  uint32_t state = seed;
  for (float& value : values) {
    state = state * 1664525u + 1013904223u;
    value = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return values;
}

// Builds one embedding per space, then each hidden layer with its bias, then softmax and its bias,
// each matrix from its own seed. inputs tracks the width fed to the next layer: for spaces of 4
// and 2 columns with 2 slots each, 4*2 + 2*2 = 12, so the first hidden matrix is 12 x width and
// softmax takes the last width.
EmbeddingNetworkProto RandomNetwork(const NetworkShape& shape, uint32_t seed) {
  EmbeddingNetworkProto proto;
  int inputs = 0;
  for (size_t i = 0; i < shape.rows.size(); ++i) {
    const int rows = shape.rows[i];
    const int cols = shape.cols[i];
    const int n = rows * cols;
    // Bumped before each space so no two matrices share a weight stream.
    ++seed;
    if (shape.embedding_type == QuantizationType::NONE) {
      *proto.add_embeddings() = FloatMatrix(rows, cols, PseudoRandomWeights(n, seed));
    } else {
      // Four-bit embeddings get half as many bytes as elements; each weight w maps to int((w +
      // 0.5) * 255), a byte from 0 to 254.
      const bool four_bits = shape.embedding_type == QuantizationType::UINT4;
      std::string bytes;
      for (float w : PseudoRandomWeights(four_bits ? n / 2 : n, seed)) {
        bytes.push_back(static_cast<char>(static_cast<int>((w + 0.5f) * 255.0f)));
      }
      *proto.add_embeddings() = QuantMatrix(rows, cols, shape.embedding_type, bytes,
                                            std::vector<uint16_t>(rows, 0x3C00));  // 1/128
    }
    // The slot count per space scales that space's contribution to the hidden input width below.
    proto.add_embedding_num_features(shape.slots[i]);
    inputs += cols * shape.slots[i];
  }
  for (int width : shape.hidden) {
    *proto.add_hidden() = FloatMatrix(inputs, width, PseudoRandomWeights(inputs * width, ++seed));
    *proto.add_hidden_bias() = FloatMatrix(width, 1, PseudoRandomWeights(width, ++seed));
    inputs = width;
  }
  *proto.mutable_softmax() =
      FloatMatrix(inputs, shape.classes, PseudoRandomWeights(inputs * shape.classes, ++seed));
  *proto.mutable_softmax_bias() =
      FloatMatrix(shape.classes, 1, PseudoRandomWeights(shape.classes, ++seed));
  return proto;
}

void SetSpecParameter(EmbeddingNetworkProto* proto, const std::string& name,
                      const std::string& value) {
  // Appends a new parameter entry, creating the extension if absent; calling twice with one name
  // leaves two entries.
  TaskSpec::Parameter* parameter = proto->MutableExtension(task_spec)->add_parameter();
  parameter->set_name(name);
  parameter->set_value(value);
}

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi
