/*
 * Maps a real range to a byte zero point and scale, tests beforehand whether a range gives finite
 * parameters, and quantises values and rounds floats with saturation instead of undefined
 * conversions. QuantRangeIsUsable repeats the widening and scale of ComputeQuantParams, so callers
 * can reject a range before its fatal check.
 */
#include "nlp/lexmora/vesk/nmt_decoder/quantization.h"

#include <cmath>

#include "base/logging.h"
#include "nlp/lexmora/vesk/nmt_decoder/vector_clones.h"

namespace nlp {
namespace nmt {
namespace {

// Stretches the range to contain 0: [0.5, 2] becomes [0, 2] and [-3, -1] becomes [-3, 0].
void WidenToZero(float* min, float* max) {
  // A NaN bound stays NaN.
  if (*min > 0.0f) *min = 0.0f;
  if (*max < 0.0f) *max = 0.0f;
}

}  // namespace

void ComputeQuantParams(float real_min, float real_max, bool restricted_range,
                        uint8_t* zero_point, float* scale) {
  WidenToZero(&real_min, &real_max);
  CHECK_NE(real_min, real_max);
  const float levels = restricted_range ? 254.0f : 255.0f;
  *scale = (real_max - real_min) / levels;
  const float qmin = restricted_range ? 1.0f : 0.0f;
  // Maps real_min to byte qmin; since min <= 0, z lies in [qmin, 255] in exact arithmetic, and the
  // clamps below only absorb float error. For example, [-1, 1] restricted gives scale 2/254 and z
  // = 1 + 127 = 128.
  const float z = qmin - real_min / *scale;
  if (z < qmin) {
    *zero_point = static_cast<uint8_t>(qmin);
  } else if (z > 255.0f) {
    *zero_point = 255;
  } else if (std::isnan(z)) {
    // Only reachable with a NaN bound, which callers reject before; keep the
    // conversion defined anyway.
    *zero_point = static_cast<uint8_t>(qmin);
  } else {
    *zero_point = static_cast<uint8_t>(static_cast<int>(std::roundf(z)));
  }
}

bool QuantRangeIsUsable(float real_min, float real_max, bool restricted_range) {
  if (!std::isfinite(real_min) || !std::isfinite(real_max)) return false;
  float min = real_min;
  float max = real_max;
  WidenToZero(&min, &max);
  if (min == max) return false;
  // An overflowing width such as [-3e38, 3e38] gives an infinite scale, and a subnormal width such
  // as 1e-44 divides to 0.
  const float scale = (max - min) / (restricted_range ? 254.0f : 255.0f);
  return std::isfinite(scale) && scale > 0.0f;
}

namespace {

LV_VECTOR_CLONES void QuantizeEach(const float* values, int count, uint8_t zero_point,
                                   float dequant_factor, uint8_t qmin, uint8_t* out) {
  for (int i = 0; i < count; ++i) {
    out[i] = QuantizeValue(values[i], zero_point, dequant_factor, qmin);
  }
}

}  // namespace

void QuantizeValues(const float* values, int count, uint8_t zero_point, float dequant_factor,
                    uint8_t qmin, uint8_t* out) {
  CHECK_GT(dequant_factor, 0.0);
  QuantizeEach(values, count, zero_point, dequant_factor, qmin, out);
}

int32_t SaturatingRoundToInt32(float x) {
  const float r = std::roundf(x);
  if (std::isnan(r)) return 0;
  // 2^31 is the first float past INT32_MAX, which float cannot hold exactly; -2^31 itself equals
  // INT32_MIN.
  if (r >= 2147483648.0f) return INT32_MAX;
  if (r <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(r);
}

}  // namespace nmt
}  // namespace nlp
