// Test support: network parameters served in place from an
// EmbeddingNetworkProto (float matrices from float_values, quantized ones
// from quant_weights and col_scales), and writers of such messages. Callers
// validate the message (ValidateEmbeddingNetworkProto) before serving it;
// accessors do no index checks of their own beyond a DCHECK-like guard.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_TESTING_NETWORK_PARAMS_FIXTURE_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_TESTING_NETWORK_PARAMS_FIXTURE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/embedding-network-params.h"
#include "nlp/tovi/components/common/mobile/embedding_network.pb.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {

class ProtoNetworkParams : public EmbeddingNetworkParamsWithSpec {
 public:
  explicit ProtoNetworkParams(EmbeddingNetworkProto proto) : proto_(std::move(proto)) {}

  const EmbeddingNetworkProto& proto() const { return proto_; }

  bool is_valid() const override { return true; }
  int embeddings_size() const override { return proto_.embeddings_size(); }
  int embedding_num_rows(int i) const override { return proto_.embeddings(i).rows(); }
  int embedding_num_cols(int i) const override { return proto_.embeddings(i).cols(); }
  const uint8_t* embeddings_weights(int i) const override { return Elements(proto_.embeddings(i)); }
  QuantizationType embeddings_quant_type(int i) const override {
    return Type(proto_.embeddings(i));
  }
  const uint16_t* embeddings_quant_scale(int i) const override;
  int hidden_size() const override { return proto_.hidden_size(); }
  int hidden_num_rows(int i) const override { return proto_.hidden(i).rows(); }
  int hidden_num_cols(int i) const override { return proto_.hidden(i).cols(); }
  QuantizationType hidden_weights_quant_type(int i) const override {
    return Type(proto_.hidden(i));
  }
  const uint8_t* hidden_weights(int i) const override { return Elements(proto_.hidden(i)); }
  int hidden_bias_size() const override { return proto_.hidden_bias_size(); }
  int hidden_bias_num_rows(int i) const override { return proto_.hidden_bias(i).rows(); }
  int hidden_bias_num_cols(int i) const override { return proto_.hidden_bias(i).cols(); }
  const uint8_t* hidden_bias_weights(int i) const override {
    return Elements(proto_.hidden_bias(i));
  }
  int softmax_size() const override { return proto_.has_softmax() ? 1 : 0; }
  int softmax_rows(int) const override { return proto_.softmax().rows(); }
  int softmax_cols(int) const override { return proto_.softmax().cols(); }
  QuantizationType softmax_weights_quant_type(int) const override {
    return Type(proto_.softmax());
  }
  const uint8_t* softmax_weights(int) const override { return Elements(proto_.softmax()); }
  int softmax_bias_size() const override { return proto_.has_softmax_bias() ? 1 : 0; }
  int softmax_bias_rows(int) const override { return proto_.softmax_bias().rows(); }
  int softmax_bias_cols(int) const override { return proto_.softmax_bias().cols(); }
  const uint8_t* softmax_bias_weights(int) const override {
    return Elements(proto_.softmax_bias());
  }
  int embedding_num_features_size() const override {
    return proto_.embedding_num_features_size();
  }
  int embedding_num_features(int i) const override { return proto_.embedding_num_features(i); }
  bool has_network_flag() const override { return proto_.has_network_flag(); }
  bool network_flag() const override { return proto_.network_flag(); }
  const TaskSpec* GetTaskSpec() const override;

 private:
  static QuantizationType Type(const MatrixParams& matrix);
  static const uint8_t* Elements(const MatrixParams& matrix);

  EmbeddingNetworkProto proto_;
};

// A float matrix of rows x cols with the given row-major values.
MatrixParams FloatMatrix(int rows, int cols, const std::vector<float>& values);

// A quantized matrix: raw element bytes and one scale (as 16-bit value) per row.
MatrixParams QuantMatrix(int rows, int cols, QuantizationType type, const std::string& bytes,
                         const std::vector<uint16_t>& scales);

// Deterministic float weights in [-0.5, 0.5) for benchmarks and seeds.
std::vector<float> PseudoRandomWeights(int n, uint32_t seed);

// The shape of a network: per space its embedding rows, columns and feature
// slots; the widths of the hidden layers; the number of classes.
struct NetworkShape {
  std::vector<int> rows;
  std::vector<int> cols;
  std::vector<int> slots;
  std::vector<int> hidden;
  int classes = 2;
  QuantizationType embedding_type = QuantizationType::NONE;  // NONE, UINT8 or UINT4
};

// A network of that shape with deterministic pseudo-random weights.
EmbeddingNetworkProto RandomNetwork(const NetworkShape& shape, uint32_t seed);

// Sets parameter `name` of the message's TaskSpec.
void SetSpecParameter(EmbeddingNetworkProto* proto, const std::string& name,
                      const std::string& value);

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_TESTING_NETWORK_PARAMS_FIXTURE_H_
