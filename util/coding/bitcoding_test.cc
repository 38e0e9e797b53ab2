/*
 * Checks the bit coder against patterns worked out by hand. The tests cover the exact gamma bits
 * of small values, equal output from the table and computed gamma forms, and a round trip of mixed
 * fields across accumulator words. They also cover flush padding, failure on cut-off input and the
 * fatal room checks.
 */
#include "util/coding/bitcoding.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// The bits of the first length bits of bytes, in write order.
std::string BitString(const char* bytes, int length) {
  std::string bits;
  // Bit i of the stream is bit i % 8 of byte i / 8, which is the encoder's low-bit-first order.
  for (int i = 0; i < length; ++i) bits += ((bytes[i / 8] >> (i % 8)) & 1) ? '1' : '0';
  return bits;
}

TEST(BitCodingTest, GammaCodesOfSmallValues) {
  struct Case {
    uint32_t n;
    std::string bits;
  };
  const std::vector<Case> cases = {
      {1, "0"}, {2, "100"}, {3, "101"}, {4, "11000"}, {5, "11010"}, {255, "111111101111111"}};
  for (const Case& c : cases) {
    char bytes[8] = {0};
    CoderBuffer buffer(bytes, sizeof(bytes));
    BitEncoder encoder(&buffer);
    encoder.PutGamma(c.n);
    ASSERT_EQ(encoder.BitsWritten(), static_cast<int64_t>(c.bits.size())) << c.n;
    encoder.FlushBits(0);
    EXPECT_EQ(BitString(bytes, c.bits.size()), c.bits) << c.n;
    EXPECT_EQ(bitcoding::gamma_table[c.n] >> 24, c.bits.size()) << c.n;
  }
}

TEST(BitCodingTest, TableAndComputedFormsWriteTheSameBits) {
  char computed[4096] = {0}, tabled[4096] = {0};
  CoderBuffer b1(computed, sizeof(computed)), b2(tabled, sizeof(tabled));
  BitEncoder e1(&b1), e2(&b2);
  // Values above 255 exercise the table form's fallback to the computed code.
  for (uint32_t n = 1; n <= 300; ++n) {
    e1.PutGamma(n);
    e2.PutGammaUsingTable(n);
  }
  e1.FlushBits(0);
  e2.FlushBits(0);
  ASSERT_EQ(b1.length(), b2.length());
  EXPECT_EQ(std::string(computed, b1.length()), std::string(tabled, b2.length()));
  BitDecoder decoder(tabled, b2.length());
  for (uint32_t n = 1; n <= 300; ++n) {
    uint32_t v = 0;
    ASSERT_TRUE(decoder.GetGamma(&v));
    EXPECT_EQ(v, n);
  }
}

TEST(BitCodingTest, MixedFieldsRoundTripAcrossWordBoundaries) {
  char bytes[256] = {0};
  CoderBuffer buffer(bytes, sizeof(bytes));
  BitEncoder encoder(&buffer);
  encoder.PutBits(0x5, 3);
  encoder.PutUnary(70);  // a run longer than one accumulator word
  // 73 bits are held before this field, so one word is stored and the 64-bit field straddles two
  // words.
  encoder.PutBits(0x123456789abcdef0ULL, 64);
  encoder.PutGamma(1000000);
  encoder.PutBits(0, 0);
  encoder.FlushBits(1);
  BitDecoder decoder(bytes, buffer.length());
  uint64_t field = 0;
  uint32_t value = 0;
  ASSERT_TRUE(decoder.GetBits(3, &field));
  EXPECT_EQ(field, 0x5u);
  ASSERT_TRUE(decoder.GetUnary(&value));
  EXPECT_EQ(value, 70u);
  ASSERT_TRUE(decoder.GetBits(64, &field));
  EXPECT_EQ(field, 0x123456789abcdef0ULL);
  ASSERT_TRUE(decoder.GetGamma(&value));
  EXPECT_EQ(value, 1000000u);
}

TEST(BitCodingTest, FlushWithPadBitFillsTheHighBits) {
  char bytes[8] = {0};
  CoderBuffer buffer(bytes, sizeof(bytes));
  BitEncoder encoder(&buffer);
  encoder.PutBits(0x2, 3);
  encoder.FlushBits(1);
  EXPECT_EQ(buffer.length(), 1u);
  // 0x2 in three bits plus five pad ones in bits 3..7 gives 0xF8 | 0x2.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xfau);
}

TEST(BitCodingTest, DecodingRunsOutOfInput) {
  const char ones[3] = {'\xff', '\xff', '\xff'};
  uint32_t value;
  BitDecoder all_ones(ones, sizeof(ones));
  // 24 ones with no closing zero, so the unary code never ends.
  EXPECT_FALSE(all_ones.GetUnary(&value));
  BitDecoder gamma_of_ones(ones, sizeof(ones));
  EXPECT_FALSE(gamma_of_ones.GetGamma(&value));
  // A gamma prefix whose field is cut off: unary 5 (b = 4), then 2 bits.
  const char cut[1] = {'\x0f'};
  BitDecoder truncated(cut, 1);
  // Five bits go to the unary prefix, which leaves fewer than the four bits the field needs.
  EXPECT_FALSE(truncated.GetGamma(&value));
  BitDecoder empty(nullptr, 0);
  EXPECT_FALSE(empty.GetUnary(&value));
}

TEST(BitCodingDeathTest, EncoderChecksRoomBeforeStoring) {
  char bytes[4] = {0};
  CoderBuffer buffer(bytes, sizeof(bytes));
  BitEncoder encoder(&buffer);
  EXPECT_DEATH(encoder.PutBits(~0ULL, 64), "Check failed: buffer_->avail\\(\\) >= 8u");
  // EXPECT_DEATH ran in a child process, so this encoder is still empty here. The 40 bits stay in
  // the accumulator, and the flush then needs 5 bytes where only 4 exist.
  encoder.PutBits(~0ULL, 40);
  EXPECT_DEATH(encoder.FlushBits(0), "Check failed");
}

}  // namespace
