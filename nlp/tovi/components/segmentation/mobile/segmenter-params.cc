/*
 * Walks the compiled-in block front to back with a bounds-checked little-endian cursor and keeps
 * pointers into the block instead of copies, so the block must outlive the params. Each section's
 * counts are read before the bytes they size, and the reads must follow the header's layout order
 * exactly. A short block, a negative count or leftover bytes fail a fatal check. The TaskSpec is
 * parsed on its first request, under a mutex.
 */
#include "nlp/tovi/components/segmentation/mobile/segmenter-params.h"

#include <cstring>

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Sequential reader over the compiled-in block; running short is fatal.
class BlockReader {
 public:
  BlockReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Bytes are combined least significant first, whatever the host's byte order; for example, bytes
  // 01 00 00 00 give 1.
  int32_t Int() {
    const uint8_t* p = Take(4);
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
  }

  // A negative count would turn into a huge size once cast to size_t for Take, so it is rejected
  // here.
  int32_t Count() {
    const int32_t n = Int();
    CHECK_GE(n, 0) << "bad count in the segmentation model";
    return n;
  }

  const uint8_t* Take(size_t n) {
    // Comparing against size_ - pos_ rather than pos_ + n cannot overflow; pos_ never exceeds
    // size_, so the subtraction cannot wrap either.
    CHECK_LE(n, size_ - pos_) << "segmentation model block too short";
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  size_t remaining() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

SegmenterParams::SegmenterParams(const uint8_t* block, size_t size) {
  BlockReader reader(block, size);
  for (int i = 0; i < 2; ++i) embedding_rows_[i] = reader.Count();
  for (int i = 0; i < 2; ++i) embedding_cols_[i] = reader.Count();
  for (int i = 0; i < 2; ++i) {
    const size_t rows = embedding_rows_[i];
    // Two bytes per row, one uint16 scale each; the weights that follow take one byte per cell.
    embedding_scales_[i] = reader.Take(rows * 2);
    embedding_weights_[i] = reader.Take(rows * static_cast<size_t>(embedding_cols_[i]));
  }
  for (int i = 0; i < 2; ++i) hidden_rows_[i] = reader.Count();
  for (int i = 0; i < 2; ++i) hidden_cols_[i] = reader.Count();
  for (int i = 0; i < 2; ++i) {
    hidden_weights_[i] =
        reader.Take(static_cast<size_t>(hidden_rows_[i]) * hidden_cols_[i] * sizeof(float));
  }
  for (int i = 0; i < 2; ++i) hidden_bias_cols_[i] = reader.Count();
  for (int i = 0; i < 2; ++i) {
    // Sized by hidden_cols_, which matches hidden_bias_num_rows returning hidden_cols_.
    hidden_biases_[i] =
        reader.Take(static_cast<size_t>(hidden_cols_[i]) * hidden_bias_cols_[i] * sizeof(float));
  }
  softmax_rows_ = reader.Count();
  softmax_cols_ = reader.Count();
  softmax_weights_ = reader.Take(static_cast<size_t>(softmax_rows_) * softmax_cols_ * sizeof(float));
  softmax_bias_cols_ = reader.Count();
  softmax_bias_ = reader.Take(static_cast<size_t>(softmax_cols_) * softmax_bias_cols_ * sizeof(float));
  for (int i = 0; i < 2; ++i) num_features_[i] = reader.Count();
  // The count must pass the non-negative check before it is stored as unsigned.
  spec_size_ = static_cast<uint32_t>(reader.Count());
  spec_bytes_ = reader.Take(spec_size_);
  CHECK_EQ(0u, reader.remaining()) << "trailing bytes in the segmentation model";
}

const uint16_t* SegmenterParams::embeddings_quant_scale(int i) const {
  // The network reads scales byte-wise (little-endian), so the alignment of
  // this pointer does not matter.
  return reinterpret_cast<const uint16_t*>(embedding_scales_[i]);
}

const TaskSpec* SegmenterParams::GetTaskSpec() const {
  absl::MutexLock lock(&spec_mutex_);
  // A failed parse leaves spec_ null, so every later call tries the parse again and returns null
  // until it succeeds.
  if (spec_ == nullptr) {
    auto spec = std::make_unique<TaskSpec>();
    if (spec->ParseFromArray(spec_bytes_, static_cast<int>(spec_size_))) spec_ = std::move(spec);
  }
  return spec_.get();
}

}  // namespace mobile
}  // namespace nlp_tovi
