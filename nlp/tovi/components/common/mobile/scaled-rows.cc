#include "nlp/tovi/components/common/mobile/scaled-rows.h"

#include <cstring>

namespace nlp_tovi {
namespace mobile {
namespace {

// Columns a pass keeps in registers: eight vectors of eight floats.
constexpr int kLanes = 8;
constexpr int kVectors = 8;
constexpr int kBlock = kLanes * kVectors;

}  // namespace

// The project's code is compiled for the baseline instruction set; the
// resolver picks the AVX2 and FMA copy (x86-64-v3) once, when the library
// is loaded.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__ANDROID__)
#define LV_SCALED_ROWS_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define LV_SCALED_ROWS_CLONES
#endif

LV_SCALED_ROWS_CLONES
void AddScaledRows(const float* const* rows, const float* scales, int count, int cols,
                   float* out) {
  int c = 0;
#if defined(__GNUC__)
  typedef float Vector __attribute__((vector_size(kLanes * sizeof(float))));
  for (; c + kBlock <= cols; c += kBlock) {
    Vector sum[kVectors];
    std::memcpy(sum, out + c, sizeof(sum));
    for (int k = 0; k < count; ++k) {
      const float* row = rows[k] + c;
      const float a = scales[k];
      for (int v = 0; v < kVectors; ++v) {
        Vector r;
        std::memcpy(&r, row + v * kLanes, sizeof(r));
        sum[v] += a * r;
      }
    }
    std::memcpy(out + c, sum, sizeof(sum));
  }
#endif
  for (; c < cols; ++c) {
    float sum = out[c];
    for (int k = 0; k < count; ++k) sum += scales[k] * rows[k][c];
    out[c] = sum;
  }
}

}  // namespace mobile
}  // namespace nlp_tovi
