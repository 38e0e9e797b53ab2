// Loading and look-ups of language-model segments assembled from parts, and
// their load failures.
#include "nlp/prodlm/internal/offline_lm_approx_map.h"

#include <string>

#include "gtest/gtest.h"
#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "nlp/approx_map/testing/structured_map_writer.h"

namespace {

using nlp::fixtures::AlignedBuffer;

// Metadata that Load accepts for the given order: Quantized values, fields 5 and 6 set (a later
// test shows parsing fails without field 5), and one nbits and maxvalue entry per order.
ProdLMMetaData Metadata(int order, int nbits = 8, float max = 10.0f) {
  ProdLMMetaData metadata;
  metadata.set_maxorder(order);
  metadata.set_valuetype(ProdLMMetaData::Quantized);
  metadata.set_field_5(0);
  metadata.set_field_6(0);
  for (int i = 0; i < order; ++i) {
    metadata.add_nbits(nbits);
    metadata.add_maxvalue(max);
  }
  return metadata;
}

// Header, metadata and order, then a structured map of `values`.
std::string Segment(const std::string& metadata, uint32_t max_order,
                    const nlp::fixtures::NgramValues& values, int padding = 8,
                    int map_order = 2) {
  nlp::fixtures::SegmentWriter out(padding);
  out.Bytes("SANDOM00");
  // The subtype code Load compares against kDefaultSubTypeCode.
  out.U64(uint64_t{1} << 32);
  out.U64(metadata.size());
  out.Bytes(metadata);
  out.U32(max_order);
  // Pads the 28 + metadata bytes to `padding`, as Load's SkipPadding expects.
  out.Pad(28 + metadata.size());
  nlp::fixtures::StructuredMapOptions options;
  options.tables.kind = nlp::fixtures::TableKind::kTest;
  nlp::fixtures::StructuredMapStats stats;
  // EXPECT_TRUE rather than ASSERT_TRUE, since ASSERT macros cannot return from a function that
  // returns a string.
  EXPECT_TRUE(nlp::fixtures::WriteStructuredMap(values, map_order, options, &out, &stats));
  return out.bytes();
}

// Stored codes for ids 5 and 6 alone and for the pair 5 6.
const nlp::fixtures::NgramValues kValues = {{{5}, 10}, {{6}, 20}, {{5, 6}, 30}};

// Members are initialised in declaration order: buffer exists before lm reads it, and success and
// consumed take their defaults before lm's constructor writes them; declaring lm earlier would let
// those defaults overwrite its results.
struct Loaded {
  explicit Loaded(const std::string& bytes, int padding = 8)
      : buffer(bytes), lm(buffer.data(), buffer.size(), padding, &success, &consumed) {}
  AlignedBuffer buffer;
  bool success = false;
  uint64_t consumed = 0;
  ApproxMapLM lm;
};

TEST(ApproxMapLMTest, LoadsAssembledSegment) {
  for (int padding : {1, 8}) {
    const std::string bytes = Segment(Metadata(2).SerializeAsString(), 2, kValues, padding);
    Loaded model(bytes, padding);
    ASSERT_TRUE(model.success);
    EXPECT_EQ(model.consumed, bytes.size());
    EXPECT_EQ(model.lm.max_order(), 2u);
    const uint32_t ids[] = {5, 6};
    int nfound = 0;
    float value = 0;
    ASSERT_TRUE(model.lm.Lookup(ids, 2, &nfound, &value));
    EXPECT_EQ(nfound, 2);
    // Code 30 with 8 bits and maximum 10 decodes to 30 * 10 / 255, and nfound 2 shows the pair
    // matched rather than a single id.
    EXPECT_EQ(value, 30 * (10.0f / 255.0f));
  }
}

TEST(ApproxMapLMTest, MetadataPaddingFollowsTheBlockLength) {
  // 28 + 18 bytes: two bytes of padding with P = 8, none with P = 1.
  ProdLMMetaData metadata = Metadata(1);
  const std::string serialized = metadata.SerializeAsString();
  ASSERT_EQ(serialized.size(), 18u);
  const nlp::fixtures::NgramValues unigrams = {{{5}, 1}};
  for (int padding : {1, 8}) {
    const std::string bytes = Segment(serialized, 1, unigrams, padding, 1);
    // With 18 metadata bytes the block is 46 bytes, so the map starts at 48 with a factor of 8 and
    // at 46 with 1.
    EXPECT_EQ(bytes.substr(46 + (padding == 8 ? 2 : 0), 8), "APPROX00");
    Loaded model(bytes, padding);
    EXPECT_TRUE(model.success);
    EXPECT_EQ(model.consumed, bytes.size());
  }
}

TEST(ApproxMapLMTest, MalformedSegmentsFailTheLoad) {
  const std::string good = Segment(Metadata(2).SerializeAsString(), 2, kValues);
  std::string wrong_code = good;
  // Changing a byte of the file code fails the first value check.
  wrong_code[7] = '1';
  EXPECT_FALSE(Loaded(wrong_code).success);
  std::string wrong_subtype = good;
  // Moves the set bit of the little-endian subtype from byte 12 to byte 8, so the value read is 1
  // instead of 1 << 32.
  wrong_subtype[8] = 1;
  wrong_subtype[12] = 0;
  EXPECT_FALSE(Loaded(wrong_subtype).success);
  // The file's order 3 against the metadata's 2.
  EXPECT_FALSE(Loaded(Segment(Metadata(2).SerializeAsString(), 3, kValues)).success);
  ProdLMMetaData tagged = Metadata(2);
  tagged.add_tagged_model_id(1);
  EXPECT_FALSE(Loaded(Segment(tagged.SerializeAsString(), 2, kValues)).success);
  ProdLMMetaData wrong_type = Metadata(2);
  wrong_type.set_valuetype(3);
  EXPECT_FALSE(Loaded(Segment(wrong_type.SerializeAsString(), 2, kValues)).success);
  ProdLMMetaData one_nbits = Metadata(2);
  one_nbits.mutable_nbits()->RemoveLast();
  EXPECT_FALSE(Loaded(Segment(one_nbits.SerializeAsString(), 2, kValues)).success);
  // 40 bits and a maximum of -1 fail the per-order parameter check.
  EXPECT_FALSE(Loaded(Segment(Metadata(2, 40).SerializeAsString(), 2, kValues)).success);
  EXPECT_FALSE(Loaded(Segment(Metadata(2, 8, -1.0f).SerializeAsString(), 2, kValues)).success);
  // Metadata lacking the required field 5 does not parse.
  ProdLMMetaData no_field_5 = Metadata(2);
  no_field_5.clear_field_5();
  EXPECT_FALSE(Loaded(Segment(no_field_5.SerializePartialAsString(), 2, kValues)).success);
  bool success = true;
  uint64_t consumed = 1;
  // A null buffer with a nonzero size reads nothing: success turns false, consumed is reset from 1
  // to 0, and Lookup on the failed model returns false.
  ApproxMapLM empty(nullptr, 100, 8, &success, &consumed);
  EXPECT_FALSE(success);
  EXPECT_EQ(consumed, 0u);
  int nfound = 3;
  float value;
  const uint32_t ids[] = {5};
  EXPECT_FALSE(empty.Lookup(ids, 1, &nfound, &value));
  // Every truncation fails cleanly, reporting what it read.
  for (size_t size = 0; size < good.size(); ++size) {
    Loaded cut(good.substr(0, size));
    EXPECT_FALSE(cut.success) << size;
    EXPECT_LE(cut.consumed, size);
  }
}

TEST(ApproxMapLMTest, CodesBeyondTheQuantizerAreMisses) {
  // Two-bit quantizers decode codes 0..3; the stored 30 does not decode.
  Loaded model(Segment(Metadata(2, 2).SerializeAsString(), 2, kValues));
  ASSERT_TRUE(model.success);
  const uint32_t ids[] = {5, 6};
  int nfound = -1;
  float value = 0;
  // The pair matched, yet Lookup reports a miss with nfound 0; the -1 set before the call shows it
  // was written.
  EXPECT_FALSE(model.lm.Lookup(ids, 2, &nfound, &value));
  EXPECT_EQ(nfound, 0);

  // A stored value beyond 32 bits is no code either, whatever its low bits.
  const nlp::fixtures::NgramValues wide = {{{5}, (uint64_t{1} << 32) + 1}, {{6}, 20}};
  Loaded wide_model(Segment(Metadata(1).SerializeAsString(), 1, wide, 8, 1));
  ASSERT_TRUE(wide_model.success);
  nfound = -1;
  // The low 32 bits of id 5's value are 1, a valid code, yet the look-up misses, while id 6
  // holding 20 still decodes.
  EXPECT_FALSE(wide_model.lm.Lookup(ids, 1, &nfound, &value));
  EXPECT_EQ(nfound, 0);
  EXPECT_TRUE(wide_model.lm.Lookup(ids + 1, 1, &nfound, &value));
  EXPECT_EQ(nfound, 1);
}

TEST(ApproxMapLMTest, FingerprintFunctionName) {
  Loaded none(Segment(Metadata(2).SerializeAsString(), 2, kValues));
  EXPECT_EQ(none.lm.FingerprintFunctionName(), "");
  ProdLMMetaData garbage = Metadata(2);
  // Bytes that do not parse as FingerprintVocabInfoProtocol give "", just as an unset field does.
  garbage.set_fingerprint_vocabinfo("\xff\xff\xff");
  EXPECT_EQ(Loaded(Segment(garbage.SerializeAsString(), 2, kValues)).lm.FingerprintFunctionName(),
            "");
  ProdLMMetaData named = Metadata(2);
  nlp::FingerprintVocabInfoProtocol info;
  info.set_fingerprint_function("Thumbprint");
  named.set_fingerprint_vocabinfo(info.SerializeAsString());
  EXPECT_EQ(Loaded(Segment(named.SerializeAsString(), 2, kValues)).lm.FingerprintFunctionName(),
            "Thumbprint");
}

TEST(ProdLMMetaDataTest, CarriesFieldsItDoesNotRead) {
  ProdLMMetaData metadata = Metadata(1);
  metadata.add_field_21();
  metadata.set_field_23(2.5);
  std::string bytes = metadata.SerializeAsString();
  bytes += std::string("\x78\x07", 2);             // field 15 = 7, outside 1..4
  bytes += std::string("\xaa\x01\x02\x08\x01", 5);  // field 21 holding field 1
  ProdLMMetaData parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  // The appended field 21 entry adds a second element to the one add_field_21 made.
  EXPECT_EQ(parsed.field_21_size(), 2);
  // Seven is no value of the field-15 enum, so the getter gives FIELD_15_1 while the raw field
  // stays among the unknown fields and survives the copy and reserialization checked below.
  EXPECT_EQ(parsed.field_15(), ProdLMMetaData::FIELD_15_1);
  ProdLMMetaData copy = parsed;
  const std::string again = copy.SerializeAsString();
  EXPECT_NE(again.find(std::string("\x78\x07", 2)), std::string::npos);
  EXPECT_NE(again.find(std::string("\x02\x08\x01", 3)), std::string::npos);
  EXPECT_EQ(ProdLMMetaData().smoothing(), "StupidBackoffSmoothing");
  EXPECT_EQ(ProdLMMetaData().field_18(), 1);
}

}  // namespace
