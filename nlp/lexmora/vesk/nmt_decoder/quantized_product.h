// A product of QuantizedMatMul as plain data, and the cache sizes gemmlowp
// blocks it for: what the build's copy of the product hands the AVX2 copy
// (quantized_matmul_avx2.h). Aggregates only, so that no code of this
// header is compiled into either copy.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZED_PRODUCT_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZED_PRODUCT_H_

#include <cstdint>

namespace nlp {
namespace nmt {

// result[i + j*m] = sum_l (lhs[i*k + l] + lhs_offset) * (rhs[l + j*k] + rhs_offset)
//                   (+ bias[i] when bias is not null), as QuantizedMatMul
// states it; m, n and k are positive.
struct QuantizedProductArgs {
  int m;
  int n;
  int k;
  const uint8_t* lhs;
  int lhs_offset;
  const uint8_t* rhs;
  int rhs_offset;
  const int32_t* bias;
  bool lhs_restricted_range;
  int32_t* result;
};

// The cache sizes of a gemmlowp context (GemmContext's l1_bytes_to_use,
// l2_bytes_to_use and l2_rhs_factor).
struct CacheSizes {
  int l1_bytes;
  int l2_bytes;
  float l2_rhs_factor;
};

}  // namespace nmt
}  // namespace nlp

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZED_PRODUCT_H_
