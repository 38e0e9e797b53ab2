// The 8-bit product on gemmlowp's AVX2 kernel, for builds that target an
// older x86-64 level: quantized_matmul_avx2.cc compiles gemmlowp a second
// time for AVX2 under a namespace of its own, and only these functions
// cross between the two copies. Call them only where Avx2ProductSupported()
// (the build's copy asks the processor); they give QuantizedMatMul's
// integers.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZED_MATMUL_AVX2_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZED_MATMUL_AVX2_H_

#include <cstdint>

#include "nlp/lexmora/vesk/nmt_decoder/quantized_product.h"

namespace nlp {
namespace nmt {

// Whether this build holds the AVX2 copy (x86-64 only).
bool Avx2ProductBuilt();

// gemmlowp's name of its AVX2 kernel.
const char* Avx2KernelName();

// The product on one thread with these caches.
void Avx2MatMul(const QuantizedProductArgs& args, const CacheSizes& caches);

// A left operand packed for the AVX2 kernel.
struct Avx2PackedLhs;

// The rows x cols operand (row by row, both positive), packed; null where it
// stays unpacked (see PackedQuantizedMatrix). data must outlive the result.
Avx2PackedLhs* Avx2PackLhs(const uint8_t* data, int rows, int cols);
void Avx2FreePackedLhs(Avx2PackedLhs* packed);
int64_t Avx2PackedLhsBytes(const Avx2PackedLhs& packed);

// The product of args (whose lhs is the packed operand's data) with the
// packed operand on one thread with these caches; false, computing nothing,
// where the packed layout does not serve it (the caller then runs the plain
// product).
bool Avx2PackedMatMul(const Avx2PackedLhs& packed, const QuantizedProductArgs& args,
                      const CacheSizes& caches);

}  // namespace nmt
}  // namespace nlp

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZED_MATMUL_AVX2_H_
