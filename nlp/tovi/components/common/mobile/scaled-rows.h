// The inner loops of the batched network's layers: sums of scaled rows of
// floats, added to output rows (cols floats each), which must not overlap
// the rows read.
//   AddScaledRowsPerToken: token t < tokens has its own terms k in
//     [begins[t], begins[t + 1]): out[t][c] += scales[k] * rows[k][c].
//   AddScaledRowsToGroups: the tokens come in groups of up to
//     kScaledRowsGroup that share their rows, each token with its own
//     scales and output row: for group g, its token i and k in
//     [begins[g], begins[g + 1]),
//       out_rows[g * kScaledRowsGroup + i][c] +=
//           scales[k * kScaledRowsGroup + i] * rows[k][c],
//     every row read serving the whole group. A group's tokens are those
//     before its first null output row (a group of fewer tokens ends with
//     nulls, and the scales of the tokens it lacks are not read); their
//     output rows must be distinct. Columns come in panels of
//     kScaledRowsPanel: rows[k][c] is read at
//     rows[k] + (c / kScaledRowsPanel) * panel_stride + c % kScaledRowsPanel.
//     Row-major rows take panel_stride kScaledRowsPanel; rows packed a panel
//     at a time (a panel's rows together, kScaledRowsPanel floats each, the
//     last panel filled up) take the size of a panel, with rows[k] in the
//     first one.
//   ListPositiveInputs (below) lists one group's terms of a hidden layer.
// Each out[t][c] takes its terms in order of k, by the same operations in
// both loops. On x86-64 Linux (GCC) the loops are also compiled for AVX2
// and for AVX-512, both with fused multiply-add, and the widest copy the
// processor runs is chosen on first use; their sums are equal to each other
// and differ from the portable copy's by float rounding only.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_SCALED_ROWS_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_SCALED_ROWS_H_

#include <cstdint>

namespace nlp_tovi {
namespace mobile {

constexpr int kScaledRowsGroup = 8;
constexpr int kScaledRowsPanel = 32;

void AddScaledRowsPerToken(const float* const* rows, const float* scales, const int* begins,
                           int tokens, int cols, float* out);

void AddScaledRowsToGroups(const float* const* rows, int64_t panel_stride, const float* scales,
                           const int* begins, int groups, int cols, float* const* out_rows);

// The terms of one group of AddScaledRowsToGroups for inputs[i][j],
// i < kScaledRowsGroup and j < num_rows, the inputs of the group's token i
// (the previous layer's outputs): rows[k] = first_row + j * row_stride and
// scales
// [k * kScaledRowsGroup + i] = inputs[i][j] when above zero, else 0 (NaN
// included), for each j in order where one input is above zero. Returns the
// number of rows listed; rows and scales must have room for num_rows.
int ListPositiveInputs(const float* const* inputs, int num_rows, const float* first_row,
                       int64_t row_stride, const float** rows, float* scales);

namespace scaled_rows_internal {

// The compiled copies of the loops, so that tests can run each of them.
enum class Copy { kPortable, kAvx2, kAvx512 };
// Whether `copy` is compiled in and this processor runs it.
bool Runs(Copy copy);
// The copy the functions above use.
Copy WidestCopy();
// The functions above on the given copy, which must run here.
void AddScaledRowsPerToken(Copy copy, const float* const* rows, const float* scales,
                           const int* begins, int tokens, int cols, float* out);
void AddScaledRowsToGroups(Copy copy, const float* const* rows, int64_t panel_stride,
                           const float* scales, const int* begins, int groups, int cols,
                           float* const* out_rows);

}  // namespace scaled_rows_internal
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_SCALED_ROWS_H_
