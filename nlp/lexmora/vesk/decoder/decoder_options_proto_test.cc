/*
 * Pins the wire behaviour of vesk.DecoderOptions and DecoderModeOptions: defaults of absent
 * fields, unknown enum values, mixed packed and unpacked repeated floats, exact serialised bytes,
 * and merging. Bytes and Float build expected wire text by hand so the tests compare exact strings
 * rather than parsed messages.
 */
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"

namespace vesk {
namespace {

// Builds a string from byte values, so expected wire text can be written with bytes above 0x7F.
std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// The float's four bytes as they lie in memory, for splicing into wire text.
std::string Float(float f) {
  std::string s(4, '\0');
  memcpy(&s[0], &f, 4);  // little-endian host
  return s;
}

// An empty input parses; every getter then returns its declared default while has_mode stays
// false.
TEST(DecoderModeOptionsTest, DefaultsWhenFieldsAreMissing) {
  DecoderModeOptions m;
  ASSERT_TRUE(m.ParseFromString(""));
  EXPECT_FALSE(m.has_mode());
  EXPECT_EQ(m.mode(), DecoderModeOptions::TEXT);
  EXPECT_EQ(m.pt_weight(), 1.0f);
  EXPECT_EQ(m.lm_order(), 3);
  EXPECT_EQ(m.beamsize_cardinality(), 5u);
  EXPECT_EQ(m.beamsize_coverage(), 5u);
  EXPECT_EQ(m.int_option_23(), -1);
  EXPECT_EQ(m.int_option_24(), 4);
  EXPECT_EQ(m.int_option_26(), 80);
  EXPECT_EQ(m.int_option_27(), 30);
  EXPECT_EQ(m.GetTypeName(), "vesk.DecoderModeOptions");
  EXPECT_EQ(DecoderOptions().GetTypeName(), "vesk.DecoderOptions");
}

// An unrecognised mode value leaves mode unset and at its default. It is kept and written again
// after the known fields.
TEST(DecoderModeOptionsTest, UnknownModeIsKeptAsUnknownField) {
  DecoderModeOptions m;
  ASSERT_TRUE(m.ParseFromString(Bytes({0x08, 0x05, 0x50, 0x04})));
  EXPECT_FALSE(m.has_mode());
  EXPECT_EQ(m.mode(), DecoderModeOptions::TEXT);
  EXPECT_EQ(m.lm_order(), 4);
  // Known fields first, then the unknown mode.
  EXPECT_EQ(m.SerializeAsString(), Bytes({0x50, 0x04, 0x08, 0x05}));
}

// Both encodings may appear in one message, and the values keep the order in which they arrived.
TEST(DecoderModeOptionsTest, LmWeightPackedAndUnpackedKeepWireOrder) {
  const std::string wire = Bytes({0x1D}) + Float(1.5f) + Bytes({0x1A, 0x08}) + Float(2.5f) +
                           Float(3.5f) + Bytes({0x1D}) + Float(4.5f);
  DecoderModeOptions m;
  ASSERT_TRUE(m.ParseFromString(wire));
  ASSERT_EQ(m.lm_weight_size(), 4);
  EXPECT_EQ(m.lm_weight(0), 1.5f);
  EXPECT_EQ(m.lm_weight(1), 2.5f);
  EXPECT_EQ(m.lm_weight(2), 3.5f);
  EXPECT_EQ(m.lm_weight(3), 4.5f);
  // Always written unpacked.
  EXPECT_EQ(m.SerializeAsString(), Bytes({0x1D}) + Float(1.5f) + Bytes({0x1D}) + Float(2.5f) +
                                       Bytes({0x1D}) + Float(3.5f) + Bytes({0x1D}) +
                                       Float(4.5f));
}

// The round trip checks that the negative int_option_23, the mode and the flag come back from the
// exact bytes.
TEST(DecoderModeOptionsTest, WireBytesOfTypicalFields) {
  DecoderModeOptions m;
  m.set_mode(DecoderModeOptions::SPEECH);
  m.set_jump_width(7);
  m.set_preproc_todo("ab");
  m.set_int_option_23(-1);
  m.set_extra_flag(true);
  const std::string expected =
      Bytes({0x08, 0x02, 0x78, 0x07, 0xA2, 0x01, 0x02, 'a', 'b', 0xA8, 0x01, 0x01, 0xB8, 0x01,
             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  EXPECT_EQ(m.SerializeAsString(), expected);
  DecoderModeOptions back;
  ASSERT_TRUE(back.ParseFromString(expected));
  EXPECT_EQ(back.mode(), DecoderModeOptions::SPEECH);
  EXPECT_EQ(back.int_option_23(), -1);
  EXPECT_TRUE(back.extra_flag());
}

// MergeFrom lets a set src_lang of the other message win, and appends its mode_options; the
// appended empty entry reads as TEXT.
TEST(DecoderOptionsTest, EmptyMessageHasNoModeEntriesAndMergeAppends) {
  DecoderOptions o;
  ASSERT_TRUE(o.ParseFromString(""));
  EXPECT_EQ(o.mode_options_size(), 0);
  EXPECT_EQ(o.src_lang(), 0);

  DecoderOptions a, b;
  a.set_src_lang(1);
  a.add_mode_options()->set_mode(DecoderModeOptions::CAMERA);
  b.set_src_lang(9);
  b.add_mode_options();
  a.MergeFrom(b);
  EXPECT_EQ(a.src_lang(), 9);
  ASSERT_EQ(a.mode_options_size(), 2);
  EXPECT_EQ(a.mode_options(0).mode(), DecoderModeOptions::CAMERA);
  EXPECT_EQ(a.mode_options(1).mode(), DecoderModeOptions::TEXT);
}

}  // namespace
}  // namespace vesk
