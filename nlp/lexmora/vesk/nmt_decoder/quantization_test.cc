/*
 * Checks the quantisation helpers against hand-worked values, including clamped ends and
 * non-finite inputs, and runs the two fatal checks as death tests.
 */
#include "nlp/lexmora/vesk/nmt_decoder/quantization.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "gtest/gtest.h"

namespace nlp {
namespace nmt {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(QuantizationTest, ComputeQuantParams) {
  // Each case gives the expected zero point and scale. For example, {-2, -2} widens to [-2, 0], so
  // z = 0 + 2/(2/255) = 255, and {-3, -1} restricted gives z = 1 + 254 = 255.
  const struct {
    float min, max;
    bool restricted;
    int zero_point;
    float scale;
  } cases[] = {
      {-1, 1, false, 127, 2.0f / 255.0f},  // z is 127.49999 in float
      {0.5f, 2, false, 0, 2.0f / 255.0f},
      {-3, -1, true, 255, 3.0f / 254.0f},
      {2, 2, false, 0, 2.0f / 255.0f},
      {-2, -2, false, 255, 2.0f / 255.0f},
      {-1, 1, true, 128, 2.0f / 254.0f},
  };
  for (const auto& c : cases) {
    uint8_t zero_point = 0;
    float scale = 0;
    ComputeQuantParams(c.min, c.max, c.restricted, &zero_point, &scale);
    EXPECT_EQ(zero_point, c.zero_point) << c.min << " " << c.max;
    EXPECT_EQ(scale, c.scale) << c.min << " " << c.max;
  }
  // Pins the float quotient that the expected scales are compared with exactly.
  EXPECT_EQ(2.0f / 255.0f, 0.0078431377f);
  uint8_t zero_point;
  float scale;
  EXPECT_DEATH(ComputeQuantParams(0, 0, true, &zero_point, &scale),
               "Check failed: real_min != real_max");
}

TEST(QuantizationTest, UsableRanges) {
  const struct {
    float min, max;
    bool usable;
  } cases[] = {
      {-1, 1, true},     {2, 2, true},        {0, 0, false},     {kNaN, 1, false},
      {-1, kNaN, false}, {-kInf, 1, false},   {0, kInf, false},  {-3e38f, 3e38f, false},
      {0, 1e-44f, false}, {0, 1e-30f, true},
  };
  // Only the full range is tried; {0, 1e-30} still gives a normal scale.
  for (const auto& c : cases) {
    EXPECT_EQ(QuantRangeIsUsable(c.min, c.max, false), c.usable) << c.min << " " << c.max;
  }
}

TEST(QuantizationTest, QuantizeValuesSaturates) {
  const float values[] = {-100.0f, -1.0f, -0.0039f, 0.0f, 0.51f, 1.0f, 100.0f, kNaN, kInf, -kInf,
                          1e30f};
  constexpr int kCount = sizeof(values) / sizeof(values[0]);
  uint8_t full[kCount];
  uint8_t restricted[kCount];
  const float scale = 2.0f / 255.0f;
  // In the full range, 0.51 maps to 65 + 127 = 192, and -0.0039 rounds to -0, so it stays at 127.
  QuantizeValues(values, kCount, 127, scale, 0, full);
  QuantizeValues(values, kCount, 128, 2.0f / 254.0f, 1, restricted);
  // 1.0 / (2/255) is 127.49999 in float.
  const uint8_t want_full[kCount] = {0, 0, 127, 127, 192, 254, 255, 0, 255, 0, 255};
  // The restricted factor is 1/127 with zero point 128, so 0.51 gives round(64.77) + 128 = 193 and
  // -1.0 gives qmin 1.
  const uint8_t want_restricted[kCount] = {1, 1, 128, 128, 193, 255, 255, 1, 255, 1, 255};
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(full[i], want_full[i]) << values[i];
    EXPECT_EQ(restricted[i], want_restricted[i]) << values[i];
  }
  // A zero factor fails the check before any value is read.
  EXPECT_DEATH(QuantizeValues(values, 1, 0, 0.0f, 0, full), "Check failed: dequant_factor > 0.0");
}

TEST(QuantizationTest, SaturatingRound) {
  // roundf rounds halves away from zero.
  EXPECT_EQ(SaturatingRoundToInt32(2.5f), 3);
  EXPECT_EQ(SaturatingRoundToInt32(-2.5f), -3);
  EXPECT_EQ(SaturatingRoundToInt32(1e10f), INT32_MAX);
  EXPECT_EQ(SaturatingRoundToInt32(-1e10f), INT32_MIN);
  EXPECT_EQ(SaturatingRoundToInt32(kInf), INT32_MAX);
  EXPECT_EQ(SaturatingRoundToInt32(kNaN), 0);
  // Byte 0 lies 127 steps below the zero point.
  EXPECT_EQ(Dequantize(0, 127, 2.0f / 255.0f), -127 * (2.0f / 255.0f));
}

}  // namespace
}  // namespace nmt
}  // namespace nlp
