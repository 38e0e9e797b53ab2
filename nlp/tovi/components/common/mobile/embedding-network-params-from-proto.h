// Network parameters served from a parsed EmbeddingNetworkProto. Float
// matrices are read in place from the message; quantized embedding matrices
// (UINT8, UINT4) are decoded once at construction into byte and 16-bit
// scale vectors, after which the message's copies are released.
//
// is_valid() is false when an embedding matrix does not decode (odd UINT4
// width, unsupported type, wrong byte counts) or when the message as a whole
// does not hold the bytes its shapes claim (ValidateEmbeddingNetworkProto);
// owners refuse invalid parameters. Per-index accessors check the index
// (fatal: "Out-of-range index for <label>: <i>").
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_FROM_PROTO_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_FROM_PROTO_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/tovi/components/common/mobile/embedding-network-params.h"
#include "nlp/tovi/components/common/mobile/embedding_network.pb.h"

namespace nlp_tovi {
namespace mobile {

// Fatal checks "index >= 0" and "index < size" with the label.
void CheckIndex(int index, int size, const char* label);

class EmbeddingNetworkParamsFromProto : public EmbeddingNetworkParamsWithSpec {
 public:
  explicit EmbeddingNetworkParamsFromProto(std::unique_ptr<EmbeddingNetworkProto> proto);
  ~EmbeddingNetworkParamsFromProto() override;

  bool is_valid() const override { return valid_; }

  int embeddings_size() const override;
  int embedding_num_rows(int i) const override;
  int embedding_num_cols(int i) const override;
  const uint8_t* embeddings_weights(int i) const override;
  QuantizationType embeddings_quant_type(int i) const override;
  const uint16_t* embeddings_quant_scale(int i) const override;

  int hidden_size() const override;
  int hidden_num_rows(int i) const override;
  int hidden_num_cols(int i) const override;
  QuantizationType hidden_weights_quant_type(int i) const override;
  const uint8_t* hidden_weights(int i) const override;

  int hidden_bias_size() const override;
  int hidden_bias_num_rows(int i) const override;
  int hidden_bias_num_cols(int i) const override;
  const uint8_t* hidden_bias_weights(int i) const override;

  int softmax_size() const override;
  int softmax_rows(int i) const override;
  int softmax_cols(int i) const override;
  QuantizationType softmax_weights_quant_type(int i) const override;
  const uint8_t* softmax_weights(int i) const override;

  int softmax_bias_size() const override;
  int softmax_bias_rows(int i) const override;
  int softmax_bias_cols(int i) const override;
  const uint8_t* softmax_bias_weights(int i) const override;

  int embedding_num_features_size() const override;
  int embedding_num_features(int i) const override;

  bool has_network_flag() const override;
  bool network_flag() const override;

  // The message's task_spec extension; null (with an ERROR) without one.
  const TaskSpec* GetTaskSpec() const override;

 private:
  bool Decode();

  std::unique_ptr<EmbeddingNetworkProto> proto_;
  bool valid_ = false;
  std::vector<std::vector<uint16_t>> scales_;
  std::vector<std::vector<uint8_t>> weights_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_FROM_PROTO_H_
