/*
 * Checks EqualSizeBinQuantizer's rounding, clamping and decoding on narrow and full-width code
 * ranges, and that bad parameters are both detectable and fatal.
 */
#include "nlp/common/internal/quantizer.h"

#include "gtest/gtest.h"

namespace {

TEST(EqualSizeBinQuantizerTest, TwoBitsOverTen) {
  EqualSizeBinQuantizer q;
  EXPECT_FALSE(q.IsInitialized());
  q.Init(10.0f, 2);
  EXPECT_TRUE(q.IsInitialized());
  EXPECT_EQ(q.max_encoded(), 3u);
  // The bin width is 10 / 3 = 3.3333333f. 5 / 3.3333333 = 1.5 rounds up to 2, and Decode(2) gives
  // 2 * 3.3333333f = 6.6666665f.
  EXPECT_EQ(q.Encode(5.0f), 2u);
  EXPECT_EQ(q.Decode(2), 6.6666665f);
  EXPECT_EQ(q.Encode(-1.0f), 0u);
  EXPECT_EQ(q.Encode(12.0f), 3u);
  EXPECT_EQ(q.Decode(3), 10.0f);
  EXPECT_DEATH(q.Decode(4), "max_encoded_ >= i");
}

TEST(EqualSizeBinQuantizerTest, ThirtyTwoBitsUseAllCodes) {
  EqualSizeBinQuantizer q;
  q.Init(1.0f, 32);
  EXPECT_EQ(q.max_encoded(), 4294967295u);
  // Encode(max) clamps to the top code before any division.
  EXPECT_EQ(q.Encode(1.0f), 4294967295u);
}

TEST(EqualSizeBinQuantizerTest, BadParametersAreFatalAndDetectable) {
  EXPECT_FALSE(EqualSizeBinQuantizer::ValidParameters(-1.0f, 8));
  EXPECT_FALSE(EqualSizeBinQuantizer::ValidParameters(1.0f, 0));
  EXPECT_FALSE(EqualSizeBinQuantizer::ValidParameters(1.0f, 33));
  EXPECT_TRUE(EqualSizeBinQuantizer::ValidParameters(0.0f, 32));
  EqualSizeBinQuantizer q;
  // Init enforces the same bounds as ValidParameters but aborts instead of returning false.
  EXPECT_DEATH(q.Init(1.0f, 33), "nbits <= 32");
}

}  // namespace
