/*
 * Tests the fixture writer's block layout and quantisation against the reader. Also covers
 * ReadGraphDataBlock's bounds on short input and bad size fields, and ReadModelImage on a random
 * well-formed model. Each kind of broken block is checked for its exact failure text.
 */
#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/model_image_writer.h"

namespace morva_nmt {
namespace {

using fixtures::RawBlock;
using fixtures::RawModel;

TEST(ModelImageWriterTest, BlockBytesAndPadding) {
  RawBlock block;
  block.min = -1.0f;
  block.max = 1.0f;
  block.data = {1, 2, 3};
  const std::string want(
      "\x00\x00\x80\xbf"   // -1.0f
      "\x00\x00\x80\x3f"   // 1.0f
      "\x03\x00\x00\x00"   // size 3
      "\x00\x00\x00\x00"   // reserved
      "\x01\x02\x03"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
      32);
  EXPECT_EQ(fixtures::WriteBlock(block), want);

  // 0 values need only the 16-byte header, 16 values fill one more 16-byte line exactly, and 17
  // spill into a third, giving 16, 32 and 48 bytes.
  for (const auto& [values, bytes] : {std::pair{0, 16}, {16, 32}, {17, 48}}) {
    block.data.assign(values, 9);
    const std::string written = fixtures::WriteBlock(block) + "tail";
    ASSERT_EQ(written.size(), bytes + 4u);
    float min, max;
    int32_t size;
    const uint8_t* data;
    uint64_t block_size;
    const auto* p = reinterpret_cast<const uint8_t*>(written.data());
    ASSERT_TRUE(ReadGraphDataBlock(p, written.size(), &min, &max, &size, &data, &block_size));
    EXPECT_EQ(block_size, static_cast<uint64_t>(bytes));
    EXPECT_EQ(size, values);
    EXPECT_EQ(data, p + 16);
    // Cutting one byte, from the header or the padding, fails in each case.
    EXPECT_FALSE(ReadGraphDataBlock(p, bytes - 1, &min, &max, &size, &data, &block_size));
  }
}

TEST(ModelImageWriterTest, QuantizesLikeTheNetwork) {
  EXPECT_EQ(fixtures::QuantizeBlock({-1.0f, 0.0f, 0.5f}, -1.0f, 1.0f, false).data,
            (std::vector<uint8_t>{0, 127, 191}));
  EXPECT_EQ(fixtures::QuantizeBlock({-1.0f, 0.0f, 1.0f}, -1.0f, 1.0f, true).data,
            (std::vector<uint8_t>{1, 128, 255}));
}

TEST(ReadGraphDataBlockTest, ShortAndBadSizesFailInside) {
  RawBlock block;
  block.data = {5, 6};
  std::string bytes = fixtures::WriteBlock(block);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  float min, max;
  int32_t size;
  const uint8_t* data;
  uint64_t block_size;
  // The two-value block is 32 bytes; every shorter length fails, including 16 to 31, which hold
  // the header but not all of the values and padding.
  for (uint64_t r : {0, 3, 4, 7, 8, 11, 12, 15, 16, 17, 31}) {
    EXPECT_FALSE(ReadGraphDataBlock(p, r, &min, &max, &size, &data, &block_size)) << r;
  }
  block.override_size = true;
  // -17 and INT32_MIN make 16 + size negative, which turns huge as unsigned; INT32_MAX and 17
  // claim more bytes than were written.
  for (int32_t bad : {-17, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max(), 17}) {
    block.size_field = bad;
    bytes = fixtures::WriteBlock(block);
    p = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_FALSE(ReadGraphDataBlock(p, bytes.size(), &min, &max, &size, &data, &block_size))
        << bad;
  }
  // A small negative size reads as a block of at most 16 bytes; the size
  // check of the image rejects it later.
  for (int32_t bad : {-1, -16}) {
    block.size_field = bad;
    bytes = fixtures::WriteBlock(block);
    p = reinterpret_cast<const uint8_t*>(bytes.data());
    ASSERT_TRUE(ReadGraphDataBlock(p, bytes.size(), &min, &max, &size, &data, &block_size));
    EXPECT_LE(block_size, 16u);
    EXPECT_EQ(size, bad);
  }
}

class ReadModelImageTest : public ::testing::Test {
 protected:
  // A small shape of 3 nodes, 5 source words and 7 target words keeps every block tiny.
  static constexpr int kN = 3, kS = 5, kV = 7;

  // Writes the model, appends suffix, drops cut bytes from the end and returns "ok" or the
  // reader's failure text.
  std::string Read(const RawModel& model, const std::string& suffix = "", size_t cut = 0) {
    std::string bytes = fixtures::WriteModelImage(model) + suffix;
    bytes.resize(bytes.size() - cut);
    ModelImage image;
    std::string error;
    return ReadModelImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kN, kS,
                          kV, &image, &error)
               ? "ok"
               : error;
  }

  RawModel model_ = fixtures::RandomModel({kN, kS, kV}, 17);
};

TEST_F(ReadModelImageTest, AcceptsWellFormedImagesInPlace) {
  EXPECT_EQ(Read(model_), "ok");
  // The two own ranges need not contain 0 or match anything.
  model_[kSoftmaxWTrans].min = 2.0f;
  model_[kSoftmaxWTrans].max = 5.0f;
  model_[kSoftmaxB].min = -7.0f;
  model_[kSoftmaxB].max = -6.0f;
  EXPECT_EQ(Read(model_), "ok");

  const std::string bytes = fixtures::WriteModelImage(model_);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  ModelImage image;
  std::string error;
  ASSERT_TRUE(ReadModelImage(p, bytes.size(), kN, kS, kV, &image, &error));
  uint64_t offset = 0;
  // Each block's data points 16 bytes past its start in the caller's buffer, each start is a
  // multiple of 16, and the blocks together cover the whole image.
  for (int b = 0; b < kNumModelBlocks; ++b) {
    EXPECT_EQ(image.blocks[b].data, p + offset + 16) << b;
    EXPECT_EQ(offset % 16, 0u);
    offset += image.blocks[b].block_size;
  }
  EXPECT_EQ(offset, bytes.size());
}

TEST_F(ReadModelImageTest, NamesTheFailedCheck) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Cutting the last byte leaves softmax_b's padding short, so its read fails.
  EXPECT_EQ(Read(model_, "", 1),
            "ReadGraphDataBlock(current_address, remain_size, &softmax_b_min, &softmax_b_max, "
            "&softmax_b_size, &softmax_b_data, &softmax_b_block_size)");
  // softmax_b holds 7 values, 23 bytes padded to 32, and the extra byte makes 33 remain.
  EXPECT_EQ(Read(model_, std::string(1, '\0')), "remain_size == softmax_b_block_size (33 vs. 32)");

  RawModel m = model_;
  // The smallest step above enc_emb's max is enough to break the equality.
  m[kDecEmb].max = std::nextafter(m[kEncEmb].max, 10.0f);
  EXPECT_EQ(Read(m).substr(0, 27), "clamp_max_ == dec_emb_max (");

  m = model_;
  m[kEncLstm0BLowerTrans].min = nan;
  // NaN never equals the recorded LSTM min, and FloatText prints it as nan.
  EXPECT_EQ(Read(m), "enc_lstm_0_b_lower_trans_min == lstm_min (nan vs. -1)");

  m = model_;
  m[kAttenV].max = 0.5f;
  EXPECT_EQ(Read(m), "atten_v_max == atten_max (0.5 vs. 0.9)");

  m = model_;
  m[kAttenV].data.push_back(1);
  // atten_v must hold num_nodes = 3 values; one more gives 4.
  EXPECT_EQ(Read(m), "atten_v_size == spec_.num_nodes (4 vs. 3)");

  m = model_;
  m[kEncLstm0BUpperTrans].override_size = true;
  m[kEncLstm0BUpperTrans].size_field = -20;
  // -20 makes 16 + size negative, so the block read fails, and this block's text carries the extra
  // space.
  EXPECT_EQ(Read(m),
            "ReadGraphDataBlock( current_address, remain_size, &enc_lstm_0_b_upper_trans_min, "
            "&enc_lstm_0_b_upper_trans_max, &enc_lstm_0_b_upper_trans_size, "
            "&enc_lstm_0_b_upper_trans_data, &enc_lstm_0_b_upper_trans_block_size)");

  // A negative size that still fits as a block fails the size check.
  m = model_;
  m[kEncEmb].override_size = true;
  m[kEncEmb].size_field = -16;
  m[kEncEmb].data.clear();
  // enc_emb needs 5 * 3 = 15 values.
  EXPECT_EQ(Read(m), "enc_emb_size == spec_.src_vocab_size * spec_.num_nodes (-16 vs. 15)");

  m = model_;
  m[kDecLstm1Trans].data.resize(m[kDecLstm1Trans].data.size() - 1);
  // 3 * 3 * 4 * 3 = 108 values are needed and one was removed.
  EXPECT_EQ(Read(m), "dec_lstm_1_trans_size == 3 * spec_.num_nodes * 4 * spec_.num_nodes "
                     "(107 vs. 108)");
  ModelImage image;
  std::string error;
  // A null image fails at once.
  EXPECT_FALSE(ReadModelImage(nullptr, 0, kN, kS, kV, &image, &error));
}

}  // namespace
}  // namespace morva_nmt
