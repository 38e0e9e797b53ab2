// The 8-bit product of QuantizedMatMul on 256-bit integer vectors (AVX2),
// for builds that target an older x86-64 level: the processor is asked at
// run time, and only functions compiled for it use the wide instructions.
//
// The left operand is widened once to 16 bits and laid out in blocks of 8
// rows by pairs of depth; a product widens the right operand plus its offset
// and sums the pairs with 16-bit multiply-adds into 32-bit lanes. It gives
// exactly QuantizedMatMul's integers (wrapping as gemmlowp's accumulators
// do) for offsets in [-255, 255].
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_WIDE_MATMUL_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_WIDE_MATMUL_H_

#include <cstdint>
#include <vector>

namespace nlp {
namespace nmt {

// Whether this processor (and build) runs WideMatMul.
bool WideMatMulSupported();

// Offsets the wide product takes: every widened value fits 16 bits.
inline bool WideMatMulOffsetsFit(int lhs_offset, int rhs_offset) {
  return lhs_offset >= -255 && lhs_offset <= 255 && rhs_offset >= -255 && rhs_offset <= 255;
}

// A rows x cols left operand (row by row) widened for WideMatMul.
class WideMatrix {
 public:
  WideMatrix(const uint8_t* data, int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int64_t bytes() const { return static_cast<int64_t>(values_.size()) * sizeof(int16_t); }

  // Block b (rows 8b..8b+7), depth pair p: 16 values, row i's two depths at
  // 2i and 2i + 1; rows and depths beyond the matrix are 0.
  const int16_t* block(int b) const {
    return values_.data() + static_cast<int64_t>(b) * block_size();
  }
  int64_t block_size() const { return int64_t{16} * depth_pairs_; }
  int row_blocks() const { return row_blocks_; }
  int depth_pairs() const { return depth_pairs_; }

 private:
  int rows_;
  int cols_;
  int row_blocks_;
  int depth_pairs_;
  std::vector<int16_t> values_;
};

// result[i + j*m] = sum_l (lhs(i, l) + lhs_offset) * (rhs[l + j*k] + rhs_offset)
// (+ bias[i]) with m = lhs.rows(), k = lhs.cols(); rhs k x n column-major,
// result m x n column-major. Only where WideMatMulSupported() and the
// offsets fit (fatal otherwise).
void WideMatMul(const WideMatrix& lhs, int n, int lhs_offset, const uint8_t* rhs, int rhs_offset,
                const int32_t* bias, int32_t* result);

}  // namespace nmt
}  // namespace nlp

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_WIDE_MATMUL_H_
