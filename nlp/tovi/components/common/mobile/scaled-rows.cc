#include "nlp/tovi/components/common/mobile/scaled-rows.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace nlp_tovi {
namespace mobile {
namespace {

#define LV_ALWAYS_INLINE __attribute__((always_inline)) inline

constexpr int kGroup = kScaledRowsGroup;
constexpr int kPanel = kScaledRowsPanel;

#if defined(__GNUC__)
template <int kLanes>
struct VectorOf {
  typedef float Type __attribute__((vector_size(kLanes * sizeof(float))));
};

// Unaligned loads and stores of one vector.
template <int kLanes>
LV_ALWAYS_INLINE void Load(const float* p, typename VectorOf<kLanes>::Type* v) {
  std::memcpy(v, p, sizeof(*v));
}

template <int kLanes>
LV_ALWAYS_INLINE void Store(const typename VectorOf<kLanes>::Type& v, float* p) {
  std::memcpy(p, &v, sizeof(v));
}
#endif

// The loops below are inlined into each compiled copy, so they take that
// copy's instruction set. Every out[c] takes its terms in order of k, each
// as `sum += scale * row[c]`, whatever the block of columns it falls in.

// One token's rows: blocks of kVectors vectors of kLanes floats, then single
// vectors, then single columns.
template <int kLanes, int kVectors>
LV_ALWAYS_INLINE void AddRows(const float* const* rows, const float* scales, int count, int cols,
                              float* out) {
  int c = 0;
#if defined(__GNUC__)
  typedef typename VectorOf<kLanes>::Type Vector;
  for (; c + kVectors * kLanes <= cols; c += kVectors * kLanes) {
    Vector sum[kVectors];
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) Load<kLanes>(out + c + v * kLanes, &sum[v]);
    for (int k = 0; k < count; ++k) {
      const float* row = rows[k] + c;
      const float a = scales[k];
#pragma GCC unroll 16
      for (int v = 0; v < kVectors; ++v) {
        Vector r;
        Load<kLanes>(row + v * kLanes, &r);
        sum[v] += a * r;
      }
    }
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) Store<kLanes>(sum[v], out + c + v * kLanes);
  }
  for (; c + kLanes <= cols; c += kLanes) {
    Vector sum;
    Load<kLanes>(out + c, &sum);
    for (int k = 0; k < count; ++k) {
      Vector r;
      Load<kLanes>(rows[k] + c, &r);
      sum += scales[k] * r;
    }
    Store<kLanes>(sum, out + c);
  }
#endif
  for (; c < cols; ++c) {
    float sum = out[c];
    for (int k = 0; k < count; ++k) sum += scales[k] * rows[k][c];
    out[c] = sum;
  }
}

template <int kLanes, int kVectors>
LV_ALWAYS_INLINE void AddRowsPerToken(const float* const* rows, const float* scales,
                                      const int* begins, int tokens, int cols, float* out) {
  for (int t = 0; t < tokens; ++t) {
    AddRows<kLanes, kVectors>(rows + begins[t], scales + begins[t], begins[t + 1] - begins[t],
                              cols, out + static_cast<int64_t>(t) * cols);
  }
}

#if defined(__GNUC__)
// The first kTokens tokens of one group over kVectors vectors of kLanes
// floats at `column` of the panel at `panel`.
template <int kLanes, int kVectors, int kTokens>
LV_ALWAYS_INLINE void AddGroupBlock(const float* const* rows, int64_t panel, int column,
                                    const float* scales, int begin, int end,
                                    float* const* out) {
  typedef typename VectorOf<kLanes>::Type Vector;
  Vector sum[kTokens][kVectors];
#pragma GCC unroll 16
  for (int i = 0; i < kTokens; ++i) {
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) Load<kLanes>(out[i] + column + v * kLanes, &sum[i][v]);
  }
  for (int k = begin; k < end; ++k) {
    const float* const row = rows[k] + panel;
    Vector w[kVectors];
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) Load<kLanes>(row + v * kLanes, &w[v]);
#pragma GCC unroll 16
    for (int i = 0; i < kTokens; ++i) {
      const float a = scales[k * kGroup + i];
#pragma GCC unroll 16
      for (int v = 0; v < kVectors; ++v) sum[i][v] += a * w[v];
    }
  }
#pragma GCC unroll 16
  for (int i = 0; i < kTokens; ++i) {
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) Store<kLanes>(sum[i][v], out[i] + column + v * kLanes);
  }
}

// AddGroupBlock for the m < kTokens + 1 tokens of a group from `first` on.
template <int kLanes, int kVectors, int kTokens>
LV_ALWAYS_INLINE void AddGroupBlockOf(int m, int first, const float* const* rows, int64_t panel,
                                      int column, const float* scales, int begin, int end,
                                      float* const* out) {
  if constexpr (kTokens > 0) {
    if (m == kTokens) {
      AddGroupBlock<kLanes, kVectors, kTokens>(rows, panel, column, scales + first, begin, end,
                                               out + first);
    } else {
      AddGroupBlockOf<kLanes, kVectors, kTokens - 1>(m, first, rows, panel, column, scales,
                                                     begin, end, out);
    }
  }
}

#endif

// Groups of up to kGroup tokens that share their rows, a panel of kPanel
// columns at a time: every group passes over the panel (so that the panel's
// rows stay in the first-level cache from group to group) in blocks of
// kVectors vectors of kLanes floats, kBlockTokens tokens at a time (what
// the registers hold); the columns past the last whole panel one at a time.
// Row k's columns of panel p start at rows[k] + p * panel_stride. A group's
// tokens are those before its first null output row.
template <int kLanes, int kVectors, int kBlockTokens>
LV_ALWAYS_INLINE void AddRowsToGroups(const float* const* rows, int64_t panel_stride,
                                      const float* scales, const int* begins, int groups,
                                      int cols, float* const* out_rows) {
  static_assert(kPanel % (kLanes * kVectors) == 0, "blocks split a panel");
  int c = 0;
#if defined(__GNUC__)
  for (int64_t panel = 0; c + kPanel <= cols; c += kPanel, panel += panel_stride) {
    for (int b = 0; b < kPanel; b += kVectors * kLanes) {
      for (int g = 0; g < groups; ++g) {
        float* const* const out = out_rows + g * kGroup;
        int tokens = 0;
        while (tokens < kGroup && out[tokens] != nullptr) ++tokens;
        for (int first = 0; first < tokens; first += kBlockTokens) {
          const int m = tokens - first < kBlockTokens ? tokens - first : kBlockTokens;
          AddGroupBlockOf<kLanes, kVectors, kBlockTokens>(m, first, rows, panel + b, c + b,
                                                          scales, begins[g], begins[g + 1], out);
        }
      }
    }
  }
#endif
  const int64_t panel = static_cast<int64_t>(c / kPanel) * panel_stride;
  for (int col = c; col < cols; ++col) {
    for (int g = 0; g < groups; ++g) {
      for (int i = 0; i < kGroup && out_rows[g * kGroup + i] != nullptr; ++i) {
        float* const out = out_rows[g * kGroup + i];
        float sum = out[col];
        for (int k = begins[g]; k < begins[g + 1]; ++k) {
          sum += scales[k * kGroup + i] * rows[k][panel + col - c];
        }
        out[col] = sum;
      }
    }
  }
}

using PerTokenFunction = void (*)(const float* const*, const float*, const int*, int, int,
                                  float*);
using ToGroupsFunction = void (*)(const float* const*, int64_t, const float*, const int*, int,
                                  int, float* const*);

// One copy's two loops.
struct Functions {
  PerTokenFunction per_token;
  ToGroupsFunction to_groups;
};

// Four and eight vectors of four floats: what SSE keeps in its sixteen
// registers.
void PortablePerToken(const float* const* rows, const float* scales, const int* begins,
                      int tokens, int cols, float* out) {
  AddRowsPerToken<4, 8>(rows, scales, begins, tokens, cols, out);
}

void PortableToGroups(const float* const* rows, int64_t panel_stride, const float* scales,
                      const int* begins, int groups, int cols, float* const* out_rows) {
  AddRowsToGroups<4, 2, 4>(rows, panel_stride, scales, begins, groups, cols, out_rows);
}

// The project's code is compiled for the baseline instruction set; on
// x86-64 Linux (GCC) the loops are also compiled for AVX2 with fused
// multiply-add (x86-64-v3) and for AVX-512 (x86-64-v4), and the widest copy
// the processor runs is chosen on first use.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__ANDROID__)
#define LV_SCALED_ROWS_COPIES 1

__attribute__((target("arch=x86-64-v3"))) void Avx2PerToken(const float* const* rows,
                                                            const float* scales,
                                                            const int* begins, int tokens,
                                                            int cols, float* out) {
  AddRowsPerToken<8, 8>(rows, scales, begins, tokens, cols, out);
}

__attribute__((target("arch=x86-64-v3"))) void Avx2ToGroups(
    const float* const* rows, int64_t panel_stride, const float* scales, const int* begins,
    int groups, int cols, float* const* out_rows) {
  AddRowsToGroups<8, 2, 4>(rows, panel_stride, scales, begins, groups, cols, out_rows);
}

__attribute__((target("arch=x86-64-v4"))) void Avx512PerToken(const float* const* rows,
                                                              const float* scales,
                                                              const int* begins, int tokens,
                                                              int cols, float* out) {
  AddRowsPerToken<16, 8>(rows, scales, begins, tokens, cols, out);
}

__attribute__((target("arch=x86-64-v4"))) void Avx512ToGroups(
    const float* const* rows, int64_t panel_stride, const float* scales, const int* begins,
    int groups, int cols, float* const* out_rows) {
  AddRowsToGroups<16, 2, 8>(rows, panel_stride, scales, begins, groups, cols, out_rows);
}
#endif

Functions CopyFunctions(scaled_rows_internal::Copy copy) {
  switch (copy) {
#if defined(LV_SCALED_ROWS_COPIES)
    case scaled_rows_internal::Copy::kAvx2:
      return {&Avx2PerToken, &Avx2ToGroups};
    case scaled_rows_internal::Copy::kAvx512:
      return {&Avx512PerToken, &Avx512ToGroups};
#endif
    default:
      return {&PortablePerToken, &PortableToGroups};
  }
}

const Functions& Chosen() {
  static const Functions chosen = CopyFunctions(scaled_rows_internal::WidestCopy());
  return chosen;
}

}  // namespace

namespace scaled_rows_internal {

bool Runs(Copy copy) {
  switch (copy) {
    case Copy::kPortable:
      return true;
#if defined(LV_SCALED_ROWS_COPIES)
    case Copy::kAvx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("x86-64-v3");
    case Copy::kAvx512:
      __builtin_cpu_init();
      return __builtin_cpu_supports("x86-64-v4");
#endif
    default:
      return false;
  }
}

Copy WidestCopy() {
  if (Runs(Copy::kAvx512)) return Copy::kAvx512;
  if (Runs(Copy::kAvx2)) return Copy::kAvx2;
  return Copy::kPortable;
}

void AddScaledRowsPerToken(Copy copy, const float* const* rows, const float* scales,
                           const int* begins, int tokens, int cols, float* out) {
  CopyFunctions(copy).per_token(rows, scales, begins, tokens, cols, out);
}

void AddScaledRowsToGroups(Copy copy, const float* const* rows, int64_t panel_stride,
                           const float* scales, const int* begins, int groups, int cols,
                           float* const* out_rows) {
  CopyFunctions(copy).to_groups(rows, panel_stride, scales, begins, groups, cols, out_rows);
}

}  // namespace scaled_rows_internal

int ListPositiveInputs(const float* const* inputs, int num_rows, const float* first_row,
                       int64_t row_stride, const float** rows, float* scales) {
  static_assert(kGroup % 4 == 0, "the listing reads four tokens' inputs at once");
  int count = 0;
  int j = 0;
#if defined(__SSE2__)
  // Four rows at a time: the inputs of four tokens of a row side by side.
  const __m128 zero = _mm_setzero_ps();
  for (; j + 4 <= num_rows; j += 4) {
    __m128 v[kGroup / 4][4];
    for (int q = 0; q < kGroup / 4; ++q) {
      for (int r = 0; r < 4; ++r) v[q][r] = _mm_loadu_ps(inputs[4 * q + r] + j);
      _MM_TRANSPOSE4_PS(v[q][0], v[q][1], v[q][2], v[q][3]);
    }
    for (int r = 0; r < 4; ++r) {
      int any = 0;
      for (int q = 0; q < kGroup / 4; ++q) {
        const __m128 positive = _mm_cmpgt_ps(v[q][r], zero);
        _mm_storeu_ps(scales + count * kGroup + 4 * q, _mm_and_ps(positive, v[q][r]));
        any |= _mm_movemask_ps(positive);
      }
      rows[count] = first_row + (j + r) * row_stride;
      count += any != 0;
    }
  }
#endif
  for (; j < num_rows; ++j) {
    bool any = false;
    for (int i = 0; i < kGroup; ++i) {
      const float input = inputs[i][j];
      scales[count * kGroup + i] = input > 0.0f ? input : 0.0f;
      any = any || input > 0.0f;
    }
    rows[count] = first_row + j * row_stride;
    count += any;
  }
  return count;
}

void AddScaledRowsPerToken(const float* const* rows, const float* scales, const int* begins,
                           int tokens, int cols, float* out) {
  Chosen().per_token(rows, scales, begins, tokens, cols, out);
}

void AddScaledRowsToGroups(const float* const* rows, int64_t panel_stride, const float* scales,
                           const int* begins, int groups, int cols, float* const* out_rows) {
  Chosen().to_groups(rows, panel_stride, scales, begins, groups, cols, out_rows);
}

}  // namespace mobile
}  // namespace nlp_tovi
