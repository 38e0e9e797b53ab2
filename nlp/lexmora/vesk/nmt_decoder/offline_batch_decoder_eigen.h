// The neural engine's entry point: decodes the word-piece lines of a
// request in batches of similar length and returns one result per line, in
// input order.
//
// Lines are sorted into num_buckets buckets by the logarithm of their
// prepared length (length_buckets.h). Each bucket is cut into batches of
// at most batch_size lines (one batch when batch_size <= 0). Batches run on the caller's pool when given, else on
// the calling thread; a single line skips the bucketing.
//
// Construction treats bad spec values as a broken invariant (fatal): data
// from a dictionary goes through ValidateNmtModel first.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_BATCH_DECODER_EIGEN_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_BATCH_DECODER_EIGEN_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"
#include "nlp/lexmora/vesk/nmt_decoder/length_buckets.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_greedy_decoder_eigen.h"
#include "nlp/lexmora/vesk/nmt_decoder/thread_pool.h"

namespace morva_nmt {

// One batch: prepared source words and each one's index in the request.
struct BatchInfo {
  std::vector<std::vector<std::string>> inputs;
  std::vector<int> indices;
};

class OfflineBatchDecoderEigen {
 public:
  // The model block and vocabulary texts must outlive the decoder.
  explicit OfflineBatchDecoderEigen(const BatchDecoderSpec& spec);
  ~OfflineBatchDecoderEigen();

  OfflineBatchDecoderEigen(const OfflineBatchDecoderEigen&) = delete;
  OfflineBatchDecoderEigen& operator=(const OfflineBatchDecoderEigen&) = delete;

  // Replaces *outputs with one result per input, in input order. pool may
  // be null.
  void Decode(const std::vector<std::string>& inputs, ThreadPool* pool,
              DecodeOuts* outputs) const;

  // One list of batches per bucket; *num_batches is their total.
  void MakeBatches(const std::vector<std::string>& inputs,
                   std::vector<std::vector<BatchInfo>>* batches, int* num_batches) const;

  // Decodes one batch into the output slots of its indices.
  void DecodeBatch(const BatchInfo& batch_info, DecodeOuts* outputs) const;

  const OfflineGreedyDecoderEigen& greedy_decoder() const { return *greedy_decoder_; }

 private:
  struct Spec {
    int32_t num_buckets;
    int32_t min_length;
    float log_length_factor;
    int32_t batch_size;
  };

  std::unique_ptr<OfflineGreedyDecoderEigen> greedy_decoder_;
  Spec spec_;
};

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_BATCH_DECODER_EIGEN_H_
