/*
 * Implements the batch decoder. The constructor copies the four batching values, checks them
 * fatally and only then builds the greedy decoder. Decode sends a single line straight to the
 * greedy decoder. Otherwise it buckets the lines with MakeBatches and runs DecodeBatch for each
 * batch, either on the pool or inline. Each batch writes only the output slots at its own indices,
 * so pool tasks share outputs without a lock and the results come out in input order.
 */
#include "nlp/lexmora/vesk/nmt_decoder/offline_batch_decoder_eigen.h"

#include <utility>

#include "absl/synchronization/blocking_counter.h"
#include "base/logging.h"

// The counter's library is not built with ThreadSanitizer, so under it the
// hand-over from each batch to the waiting thread is announced explicitly.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define LV_TSAN_ACQUIRE(addr) __tsan_acquire(addr)
#define LV_TSAN_RELEASE(addr) __tsan_release(addr)
#else
// Outside ThreadSanitizer builds the macros still use their argument, so both builds compile the
// same calls.
#define LV_TSAN_ACQUIRE(addr) static_cast<void>(addr)
#define LV_TSAN_RELEASE(addr) static_cast<void>(addr)
#endif

namespace morva_nmt {

OfflineBatchDecoderEigen::OfflineBatchDecoderEigen(const BatchDecoderSpec& spec) {
  spec_.num_buckets = spec.num_buckets;
  spec_.min_length = spec.min_length;
  spec_.log_length_factor = spec.log_length_factor;
  spec_.batch_size = spec.batch_size;
  // The order matters: a bad batching value fails here, before any of the network is built.
  CHECK_GT(spec_.num_buckets, 0);
  CHECK_GT(spec_.min_length, 1);
  CHECK_GT(spec_.log_length_factor, 0.0);
  greedy_decoder_ = std::make_unique<OfflineGreedyDecoderEigen>(spec);
}

OfflineBatchDecoderEigen::~OfflineBatchDecoderEigen() = default;

void OfflineBatchDecoderEigen::Decode(const std::vector<std::string>& inputs, ThreadPool* pool,
                                      DecodeOuts* outputs) const {
  CHECK_NOTNULL(outputs);
  // Cleared first, so an empty request leaves an empty vector rather than the results of an
  // earlier call.
  outputs->clear();
  if (inputs.empty()) return;
  if (inputs.size() == 1) {
    VLOG(1) << "Translating single input.";
    DecodeOuts decode_outs;
    greedy_decoder_->Decode(inputs, &decode_outs);
    CHECK(decode_outs.size() == 1);
    outputs->push_back(std::move(decode_outs[0]));
    return;
  }
  std::vector<std::vector<BatchInfo>> batches;
  int num_batches = 0;
  MakeBatches(inputs, &batches, &num_batches);
  // The slots must exist before any batch runs, because DecodeBatch only assigns into them and
  // never appends.
  outputs->resize(inputs.size());
  if (pool != nullptr) {
    // The counter counts batches, not buckets, and each task decrements it exactly once.
    absl::BlockingCounter counter(num_batches);
    for (size_t bucket = 0; bucket < batches.size(); ++bucket) {
      for (const BatchInfo& batch : batches[bucket]) {
        VLOG(1) << "Batch translating " << batch.inputs.size() << " sentences in bucket "
                << bucket;
        // The pointer into batches stays valid because batches is not destroyed until after
        // counter.Wait returns.
        const BatchInfo* batch_info = &batch;
        pool->Schedule([this, batch_info, outputs, &counter] {
          DecodeBatch(*batch_info, outputs);
          // The release comes before the decrement, so the waiter's acquire orders this task's
          // output writes before the caller reads them.
          LV_TSAN_RELEASE(&counter);
          counter.DecrementCount();
        });
      }
    }
    counter.Wait();
    LV_TSAN_ACQUIRE(&counter);
  } else {
    for (size_t bucket = 0; bucket < batches.size(); ++bucket) {
      for (const BatchInfo& batch : batches[bucket]) {
        VLOG(1) << "Batch translating " << batch.inputs.size() << " sentences in bucket "
                << bucket;
        DecodeBatch(batch, outputs);
      }
    }
  }
}

void OfflineBatchDecoderEigen::MakeBatches(const std::vector<std::string>& inputs,
                                           std::vector<std::vector<BatchInfo>>* batches,
                                           int* num_batches) const {
  CHECK_NOTNULL(batches);
  batches->clear();
  // There is one list per bucket, including buckets that stay empty.
  batches->resize(spec_.num_buckets);
  CHECK(num_batches);
  *num_batches = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::vector<std::string> words = PrepareSourceWords(inputs[i]);
    const int bucket = BucketOfLength(static_cast<int>(words.size()), spec_.min_length,
                                      spec_.log_length_factor, spec_.num_buckets);
    std::vector<BatchInfo>& list = (*batches)[bucket];
    // A new batch starts when the bucket has none or its last batch is full. A batch_size of 0 or
    // below never equals a size, so the whole bucket stays one batch. With batch_size 2, bucket
    // indices 0, 2, 3, 5, 6 become {0, 2}, {3, 5}, {6}.
    if (list.empty() || static_cast<int64_t>(list.back().inputs.size()) == spec_.batch_size) {
      list.emplace_back();
      ++*num_batches;
    }
    list.back().inputs.push_back(std::move(words));
    list.back().indices.push_back(static_cast<int>(i));
  }
}

void OfflineBatchDecoderEigen::DecodeBatch(const BatchInfo& batch_info,
                                           DecodeOuts* outputs) const {
  DecodeOuts decode_outs;
  greedy_decoder_->DecodeWordLists(batch_info.inputs, &decode_outs);
  CHECK_EQ(batch_info.inputs.size(), decode_outs.size());
  for (size_t k = 0; k < decode_outs.size(); ++k) {
    // indices runs parallel to inputs, so k maps the k-th result back to its place in the request.
    const size_t out_idx = static_cast<size_t>(batch_info.indices[k]);
    CHECK_LT(out_idx, outputs->size());
    (*outputs)[out_idx] = std::move(decode_outs[k]);
  }
}

}  // namespace morva_nmt
