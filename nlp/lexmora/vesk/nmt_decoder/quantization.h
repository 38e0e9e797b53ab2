// Quantisation of real values to bytes, shared by the network and by the
// test writer of model images.
//
// A range [min, max] (widened to contain 0) maps to bytes with a zero point
// and a scale: byte q stands for (q - zero point) * scale. The full range
// uses bytes 0..255 (255 levels); the restricted range bytes 1..255 (254
// levels), which lets the 8-bit product use kernels that assume a nonzero
// left operand.
//
// Every float-to-integer conversion here saturates: values beyond the target
// type, infinities and NaN never reach an undefined conversion.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZATION_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZATION_H_

#include <cstdint>

namespace nlp {
namespace nmt {

// Zero point and scale of [real_min, real_max]. Fatal ("real_min !=
// real_max") when the widened range is the single point 0.
void ComputeQuantParams(float real_min, float real_max, bool restricted_range,
                        uint8_t* zero_point, float* scale);

// True when ComputeQuantParams accepts the range and gives a finite, positive
// scale and a zero point from finite arithmetic: both bounds finite, the
// widened range not a single point, and (max - min) / levels neither
// overflowing nor underflowing to 0.
bool QuantRangeIsUsable(float real_min, float real_max, bool restricted_range);

// round(x / dequant_factor) + zero_point, saturated to [qmin, 255]; NaN
// gives qmin.
inline uint8_t QuantizeValue(float x, uint8_t zero_point, float dequant_factor, uint8_t qmin);

// QuantizeValue over count values. Fatal ("dequant_factor > 0.0") unless
// dequant_factor is positive.
void QuantizeValues(const float* values, int count, uint8_t zero_point, float dequant_factor,
                    uint8_t qmin, uint8_t* out);

// The real value of byte q.
inline float Dequantize(uint8_t q, uint8_t zero_point, float scale) {
  return static_cast<float>(static_cast<int>(q) - static_cast<int>(zero_point)) * scale;
}

// roundf(x) truncated to int32, saturated at the int32 limits; NaN gives 0.
int32_t SaturatingRoundToInt32(float x);

inline uint8_t QuantizeValue(float x, uint8_t zero_point, float dequant_factor,
                             uint8_t qmin) {
  const float r = __builtin_roundf(x / dequant_factor) + static_cast<float>(zero_point);
  if (!(r >= static_cast<float>(qmin))) return qmin;  // also NaN
  if (r >= 255.0f) return 255;
  return static_cast<uint8_t>(static_cast<int>(r));
}

}  // namespace nmt
}  // namespace nlp

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_QUANTIZATION_H_
