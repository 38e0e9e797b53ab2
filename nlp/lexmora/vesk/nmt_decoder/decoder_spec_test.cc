/*
 * Checks that NMTDecoderOptions parses every field and an unknown one from a hand-written wire
 * string and serializes them back byte for byte, and that BatchDecoderSpec copies the network,
 * greedy and batch fields while leaving pointers and byte sizes at their defaults.
 */
#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"

#include <string>

#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"

namespace morva_nmt {
namespace {

// Every field once, in field order, then an unknown field 15 (varint 1).
const char kAllFields[] =
    "\x08\x01"          // 1 src_lang
    "\x10\x02"          // 2 int_field_2
    "\x1a\x01" "a"      // 3 preproc_todo
    "\x20\x02"          // 4 num_lstms
    "\x28\x03"          // 5 num_nodes
    "\x30\x04"          // 6 src_vocab_size
    "\x38\x05"          // 7 trg_vocab_size
    "\x45\x00\x00\xc0\x3f"  // 8 max_length_factor 1.5f
    "\x48\x06"          // 9 num_buckets
    "\x50\x07"          // 10 min_length
    "\x5d\x00\x00\x00\x3f"  // 11 log_length_factor 0.5f
    "\x60\x08"          // 12 batch_size
    "\x68\x09"          // 13 int_field_13
    "\x72\x01" "v"      // 14 model_version
    "\x78\x01";         // 15 unknown

TEST(NMTDecoderOptionsTest, TagsAndUnknownFieldsRoundTrip) {
  // sizeof counts the terminating NUL of the literal, so one byte is dropped to keep only the wire
  // bytes.
  const std::string wire(kAllFields, sizeof(kAllFields) - 1);
  // The unknown field first on input still comes last on output.
  const std::string shuffled = wire.substr(wire.size() - 2) + wire.substr(0, wire.size() - 2);
  nlp::NMTDecoderOptions options;
  ASSERT_TRUE(options.ParseFromString(shuffled));
  EXPECT_EQ(options.src_lang(), 1);
  EXPECT_EQ(options.int_field_2(), 2);
  EXPECT_EQ(options.preproc_todo(), "a");
  EXPECT_EQ(options.max_length_factor(), 1.5f);
  EXPECT_EQ(options.log_length_factor(), 0.5f);
  EXPECT_EQ(options.int_field_13(), 9);
  EXPECT_EQ(options.model_version(), "v");
  // Known fields are written in field number order and the kept unknown field after them, which
  // rebuilds the unshuffled string.
  EXPECT_EQ(options.SerializeAsString(), wire);

  const BatchDecoderSpec spec(options);
  EXPECT_EQ(spec.model_data, nullptr);
  EXPECT_EQ(spec.model_size, 0u);
  EXPECT_EQ(spec.num_lstms, 2);
  EXPECT_EQ(spec.num_nodes, 3);
  EXPECT_EQ(spec.src_vocab_words(), 4);
  EXPECT_EQ(spec.trg_vocab_words(), 5);
  // The options carry no vocabulary data, so the pointers stay null and the byte sizes 0, while
  // the word counts come from fields 6 and 7.
  EXPECT_EQ(spec.src_vocab_data, nullptr);
  EXPECT_EQ(spec.src_vocab_bytes(), 0u);
  EXPECT_EQ(spec.trg_vocab_data, nullptr);
  EXPECT_EQ(spec.trg_vocab_bytes(), 0u);
  EXPECT_EQ(spec.max_length_factor, 1.5f);
  EXPECT_EQ(spec.num_buckets, 6);
  EXPECT_EQ(spec.min_length, 7);
  EXPECT_EQ(spec.log_length_factor, 0.5f);
  EXPECT_EQ(spec.batch_size, 8);
}

TEST(NMTDecoderOptionsTest, AbsentFieldsCopyAsZero) {
  nlp::NMTDecoderOptions options;
  // Only fields 4 to 7 are present; the batch fields are absent and copy as their zero values.
  ASSERT_TRUE(options.ParseFromString(std::string("\x20\x02\x28\x03\x30\x04\x38\x05", 8)));
  const BatchDecoderSpec spec(options);
  EXPECT_EQ(spec.num_nodes, 3);
  EXPECT_EQ(spec.max_length_factor, 0.0f);
  EXPECT_EQ(spec.num_buckets, 0);
  EXPECT_EQ(spec.min_length, 0);
  EXPECT_EQ(spec.log_length_factor, 0.0f);
  EXPECT_EQ(spec.batch_size, 0);
  // Byte size and word count of a vocabulary are separate fields.
  BatchDecoderSpec sized(options);
  // This assigns GreedyDecoderSpec's byte field, which hides the word count; the accessors still
  // reach each one.
  sized.src_vocab_size = 1000;
  EXPECT_EQ(sized.src_vocab_bytes(), 1000u);
  EXPECT_EQ(sized.src_vocab_words(), 4);
  EXPECT_FALSE(options.ParseFromString(std::string("\x0a\x05", 2)));
}

}  // namespace
}  // namespace morva_nmt
