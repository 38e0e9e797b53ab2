// The built-in segmentation network's parameters, read in place from the
// compiled-in model block (layout below, all numbers little-endian):
//   int32 embedding rows[2], cols[2]
//   per space: uint16 scales[rows] then uint8 weights[rows x cols]
//   int32 hidden rows[2], cols[2]; float hidden weights 0 and 1
//   int32 hidden bias cols[2]; float hidden biases 0 and 1
//   int32 softmax rows, cols; float softmax weights
//   int32 softmax bias cols; float softmax bias
//   int32 feature counts[2]; uint32 task-spec length; TaskSpec bytes
// The block is compiled into the library, so a block that does not match
// this layout is a broken build and fails a fatal check. The TaskSpec
// is parsed on first request (under a lock).
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_PARAMS_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_PARAMS_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/synchronization/mutex.h"
#include "nlp/tovi/components/common/mobile/embedding-network-params.h"

namespace nlp_tovi {
namespace mobile {

class SegmenterParams : public EmbeddingNetworkParamsWithSpec {
 public:
  // The bytes must outlive the object.
  SegmenterParams(const uint8_t* block, size_t size);

  bool is_valid() const override { return true; }
  int embeddings_size() const override { return 2; }
  int embedding_num_rows(int i) const override { return embedding_rows_[i]; }
  int embedding_num_cols(int i) const override { return embedding_cols_[i]; }
  const uint8_t* embeddings_weights(int i) const override { return embedding_weights_[i]; }
  QuantizationType embeddings_quant_type(int) const override { return QuantizationType::UINT8; }
  const uint16_t* embeddings_quant_scale(int i) const override;

  int hidden_size() const override { return 2; }
  int hidden_num_rows(int i) const override { return hidden_rows_[i]; }
  int hidden_num_cols(int i) const override { return hidden_cols_[i]; }
  QuantizationType hidden_weights_quant_type(int) const override {
    return QuantizationType::NONE;
  }
  const uint8_t* hidden_weights(int i) const override { return hidden_weights_[i]; }

  int hidden_bias_size() const override { return 2; }
  int hidden_bias_num_rows(int i) const override { return hidden_cols_[i]; }
  int hidden_bias_num_cols(int i) const override { return hidden_bias_cols_[i]; }
  const uint8_t* hidden_bias_weights(int i) const override { return hidden_biases_[i]; }

  int softmax_size() const override { return 1; }
  int softmax_rows(int) const override { return softmax_rows_; }
  int softmax_cols(int) const override { return softmax_cols_; }
  QuantizationType softmax_weights_quant_type(int) const override {
    return QuantizationType::NONE;
  }
  const uint8_t* softmax_weights(int) const override { return softmax_weights_; }

  int softmax_bias_size() const override { return 1; }
  int softmax_bias_rows(int) const override { return softmax_cols_; }
  int softmax_bias_cols(int) const override { return softmax_bias_cols_; }
  const uint8_t* softmax_bias_weights(int) const override { return softmax_bias_; }

  int embedding_num_features_size() const override { return 2; }
  int embedding_num_features(int i) const override { return num_features_[i]; }
  bool has_network_flag() const override { return false; }
  bool network_flag() const override { return false; }

  // Parsed on first call; null while the stored bytes do not parse.
  const TaskSpec* GetTaskSpec() const override;

 private:
  int32_t embedding_rows_[2];
  int32_t embedding_cols_[2];
  const uint8_t* embedding_scales_[2];
  const uint8_t* embedding_weights_[2];
  int32_t hidden_rows_[2];
  int32_t hidden_cols_[2];
  const uint8_t* hidden_weights_[2];
  int32_t hidden_bias_cols_[2];
  const uint8_t* hidden_biases_[2];
  int32_t softmax_rows_;
  int32_t softmax_cols_;
  const uint8_t* softmax_weights_;
  int32_t softmax_bias_cols_;
  const uint8_t* softmax_bias_;
  int32_t num_features_[2];
  const uint8_t* spec_bytes_;
  uint32_t spec_size_;

  mutable absl::Mutex spec_mutex_;
  mutable std::unique_ptr<TaskSpec> spec_ ABSL_GUARDED_BY(spec_mutex_);
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_PARAMS_H_
