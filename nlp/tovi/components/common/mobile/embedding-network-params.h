// The parameter interface an EmbeddingNetwork reads its weights through.
// Matrices are row-major and read in place; per-index accessors are valid
// only for 0 <= index < the matching count. Element encodings:
//   NONE      4 bytes per element, little-endian float32
//   UINT8     1 byte b per element: (b - 128) * row scale
//   UINT4     2 elements per byte (high nibble first), n even:
//             (((nibble << 4) | 8) - 128) * row scale
//   BFLOAT16  2 bytes per element: float32 bits = value << 16
// Row scales are 16-bit values read as float32 bits = value << 16, one per
// row, for UINT8 and UINT4 only. Bias matrices are float32 with one column.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_H_

#include <cstdint>

#include "nlp/tovi/components/common/mobile/fel/task-context.h"
#include "nlp/tovi/components/common/mobile/task_spec.pb.h"

namespace nlp_tovi {

enum class QuantizationType : int { NONE = 0, UINT8 = 1, UINT4 = 2, BFLOAT16 = 3 };

class EmbeddingNetworkParams {
 public:
  virtual ~EmbeddingNetworkParams() = default;

  virtual bool is_valid() const = 0;
  // Copies the parameters of GetTaskSpec() into the context.
  virtual bool UpdateTaskContext(mobile::TaskContext* context) const = 0;

  virtual int embeddings_size() const = 0;
  virtual int embedding_num_rows(int i) const = 0;
  virtual int embedding_num_cols(int i) const = 0;
  virtual const uint8_t* embeddings_weights(int i) const = 0;
  virtual QuantizationType embeddings_quant_type(int i) const = 0;
  virtual const uint16_t* embeddings_quant_scale(int i) const = 0;

  virtual int hidden_size() const = 0;
  virtual int hidden_num_rows(int i) const = 0;
  virtual int hidden_num_cols(int i) const = 0;
  virtual QuantizationType hidden_weights_quant_type(int i) const = 0;
  virtual const uint8_t* hidden_weights(int i) const = 0;

  virtual int hidden_bias_size() const = 0;
  virtual int hidden_bias_num_rows(int i) const = 0;
  virtual int hidden_bias_num_cols(int i) const = 0;
  virtual const uint8_t* hidden_bias_weights(int i) const = 0;

  virtual int softmax_size() const = 0;
  virtual int softmax_rows(int i) const = 0;
  virtual int softmax_cols(int i) const = 0;
  virtual QuantizationType softmax_weights_quant_type(int i) const = 0;
  virtual const uint8_t* softmax_weights(int i) const = 0;

  virtual int softmax_bias_size() const = 0;
  virtual int softmax_bias_rows(int i) const = 0;
  virtual int softmax_bias_cols(int i) const = 0;
  virtual const uint8_t* softmax_bias_weights(int i) const = 0;

  virtual int embedding_num_features_size() const = 0;
  virtual int embedding_num_features(int i) const = 0;

  virtual bool has_network_flag() const = 0;
  virtual bool network_flag() const = 0;

  // The task spec carried with the parameters, or null.
  virtual const mobile::TaskSpec* GetTaskSpec() const = 0;

  bool HasSoftmax() const { return softmax_size() == 1; }
};

// Supplies UpdateTaskContext to both parameter sources.
class EmbeddingNetworkParamsWithSpec : public EmbeddingNetworkParams {
 public:
  // False with ERROR "Unable to get TaskSpec" when there is no TaskSpec;
  // otherwise sets every parameter (not the inputs) in order.
  bool UpdateTaskContext(mobile::TaskContext* context) const override;
};

}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_H_
