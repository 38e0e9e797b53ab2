// out[c] += scales[k] * rows[k][c] for every k < count and c < cols: the
// inner loop of the batched network's layers. Each out[c] takes its terms
// in order of k. On x86-64 Linux the loop is also compiled for AVX2 with
// fused multiply-add, chosen at load time when the processor has them; the
// sums then differ from the portable code's by float rounding only. `out`
// must not overlap the rows.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_SCALED_ROWS_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_SCALED_ROWS_H_

namespace nlp_tovi {
namespace mobile {

void AddScaledRows(const float* const* rows, const float* scales, int count, int cols,
                   float* out);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_SCALED_ROWS_H_
