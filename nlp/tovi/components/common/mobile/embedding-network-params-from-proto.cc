/*
 * Builds network parameters from an owned EmbeddingNetworkProto. The constructor runs Decode once:
 * it unpacks quantized embedding matrices into weights_ and scales_, validates the whole message,
 * refuses non-float hidden and softmax layers, and then clears the quantized byte fields from the
 * message. Afterwards, accessors read shapes and float data straight from the message and
 * quantized data from the decoded vectors. Each per-index accessor goes through CheckIndex first.
 * valid_ records Decode's result; the accessors themselves do not consult it.
 */
#include "nlp/tovi/components/common/mobile/embedding-network-params-from-proto.h"

#include <string>

#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"
#include "nlp/tovi/components/common/mobile/little-endian-data.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Views the repeated float field's storage as raw bytes; the pointer is only good while the
// message is unchanged.
const uint8_t* FloatBytes(const MatrixParams& matrix) {
  return reinterpret_cast<const uint8_t*>(matrix.float_values().data());
}

// 0 for a float layer; any other type of a hidden or final layer is fatal.
QuantizationType FloatLayerType(const MatrixParams& matrix) {
  const int type = MatrixQuantType(matrix);
  if (type != 0) LOG(FATAL) << "Unsupported quantization type: " << type;
  return QuantizationType::NONE;
}

}  // namespace

// The two separate CHECKs let a failure name the bound that was broken, "index >= 0" or "index <
// size", and the death tests match on that.
void CheckIndex(int index, int size, const char* label) {
  CHECK(index >= 0) << "Out-of-range index for " << label << ": " << index;
  CHECK(index < size) << "Out-of-range index for " << label << ": " << index;
}

EmbeddingNetworkParamsFromProto::EmbeddingNetworkParamsFromProto(
    std::unique_ptr<EmbeddingNetworkProto> proto)
    : proto_(std::move(proto)) {
  // A null proto is replaced by an empty message, so proto_ is never null afterwards and Decode
  // sees zero matrices.
  if (proto_ == nullptr) proto_ = std::make_unique<EmbeddingNetworkProto>();
  valid_ = Decode();
}

EmbeddingNetworkParamsFromProto::~EmbeddingNetworkParamsFromProto() = default;

bool EmbeddingNetworkParamsFromProto::Decode() {
  const int n = proto_->embeddings_size();
  // Gives one slot per embedding so indices line up with the message; float entries keep empty
  // vectors.
  scales_.assign(n, {});
  weights_.assign(n, {});
  for (int i = 0; i < n; ++i) {
    const MatrixParams& matrix = proto_->embeddings(i);
    const int type = MatrixQuantType(matrix);
    if (type == 0) continue;
    const int64_t rows = matrix.rows();
    const int64_t cols = matrix.cols();
    int64_t expected = 0;
    // Type 2 packs two 4-bit values per byte, so the width must be even. A 1x4 matrix expects 2
    // bytes, and 3 columns is refused.
    if (type == 2) {
      if (cols % 2 != 0) {
        LOG(ERROR) << "UINT4 quantization with odd #cols";
        return false;
      }
      expected = rows * cols / 2;
    } else if (type == 1) {
      expected = rows * cols;
    } else {
      LOG(ERROR) << "Unsupported quantization type: " << type;
      return false;
    }
    // rows * cols is computed in 64 bits, so a 2000000000x2000000000 shape (4e18) does not
    // overflow here. A byte count that differs from `expected` fails decoding.
    if (!FillVectorFromDataBytesInLittleEndian(matrix.quant_weights(), expected, &weights_[i])) {
      LOG(ERROR) << "Problem decoding quant_weights for embeddings #" << i;
      return false;
    }
    // Type 1 and type 2 need one 16-bit scale per row. A 1-row matrix given two scales fails.
    if (!FillVectorFromDataBytesInLittleEndian(matrix.col_scales(), rows, &scales_[i])) {
      LOG(ERROR) << "Problem decoding col_scales for embeddings #" << i;
      return false;
    }
  }
  // The decoded bytes match their shapes; check the float matrices (and
  // every shape) before the message's quantized copies are released.
  std::string error;
  if (!ValidateEmbeddingNetworkProto(*proto_, &error)) {
    LOG(ERROR) << "Invalid network: " << error;
    return false;
  }
  // Hidden and final layers are served as floats only; their accessors treat
  // another type as a broken invariant, so a file that claims one is refused.
  for (int i = 0; i < proto_->hidden_size(); ++i) {
    if (MatrixQuantType(proto_->hidden(i)) != 0) {
      LOG(ERROR) << "Unsupported quantization type: " << MatrixQuantType(proto_->hidden(i))
                 << " for hidden layer " << i;
      return false;
    }
  }
  if (proto_->has_softmax() && MatrixQuantType(proto_->softmax()) != 0) {
    LOG(ERROR) << "Unsupported quantization type: " << MatrixQuantType(proto_->softmax())
               << " for softmax layer";
    return false;
  }
  // Releasing these fields is safe, because for types 1 and 2 the weight and scale accessors read
  // only weights_ and scales_, not the message.
  for (int i = 0; i < n; ++i) {
    MatrixParams* matrix = proto_->mutable_embeddings(i);
    if (MatrixQuantType(*matrix) == 0) continue;
    matrix->clear_quant_weights();
    matrix->clear_col_scales();
  }
  return true;
}

int EmbeddingNetworkParamsFromProto::embeddings_size() const { return proto_->embeddings_size(); }

// Shapes stay in the message; only the quantized byte fields were cleared.
int EmbeddingNetworkParamsFromProto::embedding_num_rows(int i) const {
  CheckIndex(i, embeddings_size(), "embedding num rows");
  return proto_->embeddings(i).rows();
}

int EmbeddingNetworkParamsFromProto::embedding_num_cols(int i) const {
  CheckIndex(i, embeddings_size(), "embedding num cols");
  return proto_->embeddings(i).cols();
}

// Dispatches on the stored type: decoded bytes for types 1 and 2, the message's float storage for
// 0. Any other type is fatal, and Decode refuses such types when building the parameters.
const uint8_t* EmbeddingNetworkParamsFromProto::embeddings_weights(int i) const {
  CheckIndex(i, embeddings_size(), "embeddings weights");
  const int type = MatrixQuantType(proto_->embeddings(i));
  if (type == 1 || type == 2) return weights_[i].data();
  if (type == 0) return FloatBytes(proto_->embeddings(i));
  LOG(FATAL) << "Unsupported quantization type: " << type;
  return nullptr;
}

QuantizationType EmbeddingNetworkParamsFromProto::embeddings_quant_type(int i) const {
  CheckIndex(i, embeddings_size(), "embeddings quant type");
  return static_cast<QuantizationType>(MatrixQuantType(proto_->embeddings(i)));
}

const uint16_t* EmbeddingNetworkParamsFromProto::embeddings_quant_scale(int i) const {
  CheckIndex(i, embeddings_size(), "embeddings quant scale");
  const int type = MatrixQuantType(proto_->embeddings(i));
  if (type == 1 || type == 2) return scales_[i].data();
  // Float embeddings carry no scales, so the result is null.
  if (type == 0) return nullptr;
  LOG(FATAL) << "Unsupported quantization type: " << type;
  return nullptr;
}

int EmbeddingNetworkParamsFromProto::hidden_size() const { return proto_->hidden_size(); }

int EmbeddingNetworkParamsFromProto::hidden_num_rows(int i) const {
  CheckIndex(i, hidden_size(), "hidden num rows");
  return proto_->hidden(i).rows();
}

int EmbeddingNetworkParamsFromProto::hidden_num_cols(int i) const {
  CheckIndex(i, hidden_size(), "hidden num cols");
  return proto_->hidden(i).cols();
}

QuantizationType EmbeddingNetworkParamsFromProto::hidden_weights_quant_type(int i) const {
  CheckIndex(i, hidden_size(), "hidden weights quant type");
  // Decode refused non-float hidden layers, so for valid parameters this yields NONE. Otherwise
  // FloatLayerType stops the process.
  return FloatLayerType(proto_->hidden(i));
}

const uint8_t* EmbeddingNetworkParamsFromProto::hidden_weights(int i) const {
  CheckIndex(i, hidden_size(), "hidden weights");
  // Returns the float storage without checking the type; Decode's layer check is what keeps that
  // consistent.
  return FloatBytes(proto_->hidden(i));
}

int EmbeddingNetworkParamsFromProto::hidden_bias_size() const {
  return proto_->hidden_bias_size();
}

int EmbeddingNetworkParamsFromProto::hidden_bias_num_rows(int i) const {
  CheckIndex(i, hidden_bias_size(), "hidden bias num rows");
  return proto_->hidden_bias(i).rows();
}

int EmbeddingNetworkParamsFromProto::hidden_bias_num_cols(int i) const {
  CheckIndex(i, hidden_bias_size(), "hidden bias num cols");
  return proto_->hidden_bias(i).cols();
}

const uint8_t* EmbeddingNetworkParamsFromProto::hidden_bias_weights(int i) const {
  CheckIndex(i, hidden_bias_size(), "hidden bias weights");
  return FloatBytes(proto_->hidden_bias(i));
}

// The softmax is one optional message, so the size is 0 or 1 and index 0 is the only legal index.
int EmbeddingNetworkParamsFromProto::softmax_size() const { return proto_->has_softmax() ? 1 : 0; }

int EmbeddingNetworkParamsFromProto::softmax_rows(int i) const {
  CheckIndex(i, softmax_size(), "softmax rows");
  return proto_->softmax().rows();
}

int EmbeddingNetworkParamsFromProto::softmax_cols(int i) const {
  CheckIndex(i, softmax_size(), "softmax cols");
  return proto_->softmax().cols();
}

QuantizationType EmbeddingNetworkParamsFromProto::softmax_weights_quant_type(int i) const {
  CheckIndex(i, softmax_size(), "softmax weights quant type");
  return FloatLayerType(proto_->softmax());
}

const uint8_t* EmbeddingNetworkParamsFromProto::softmax_weights(int i) const {
  CheckIndex(i, softmax_size(), "softmax weights");
  return FloatBytes(proto_->softmax());
}

int EmbeddingNetworkParamsFromProto::softmax_bias_size() const {
  // Like the softmax: 0 or 1, depending on whether the bias message is present.
  return proto_->has_softmax_bias() ? 1 : 0;
}

int EmbeddingNetworkParamsFromProto::softmax_bias_rows(int i) const {
  CheckIndex(i, softmax_bias_size(), "softmax bias rows");
  return proto_->softmax_bias().rows();
}

int EmbeddingNetworkParamsFromProto::softmax_bias_cols(int i) const {
  CheckIndex(i, softmax_bias_size(), "softmax bias cols");
  return proto_->softmax_bias().cols();
}

const uint8_t* EmbeddingNetworkParamsFromProto::softmax_bias_weights(int i) const {
  CheckIndex(i, softmax_bias_size(), "softmax bias weights");
  return FloatBytes(proto_->softmax_bias());
}

int EmbeddingNetworkParamsFromProto::embedding_num_features_size() const {
  return proto_->embedding_num_features_size();
}

int EmbeddingNetworkParamsFromProto::embedding_num_features(int i) const {
  CheckIndex(i, embedding_num_features_size(), "embedding num features");
  return proto_->embedding_num_features(i);
}

bool EmbeddingNetworkParamsFromProto::has_network_flag() const {
  return proto_->has_network_flag();
}

bool EmbeddingNetworkParamsFromProto::network_flag() const { return proto_->network_flag(); }

const TaskSpec* EmbeddingNetworkParamsFromProto::GetTaskSpec() const {
  // proto_ is never null after construction, so in practice only a missing extension leads to the
  // ERROR and null.
  if (proto_ == nullptr || !proto_->HasExtension(task_spec)) {
    LOG(ERROR) << "Unable to get TaskSpec from EmbeddingNetworkProto";
    return nullptr;
  }
  return &proto_->GetExtension(task_spec);
}

}  // namespace mobile
}  // namespace nlp_tovi
