// Payload writers pinned by byte vectors worked out by hand from the layouts.
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

#include <string>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

TEST(SegmentPayloadWriterTest, BitsLeastSignificantFirst) {
  BitWriter w;
  w.Put(5, 3);      // bits 0-2: 101
  w.Put(0x1FF, 9);  // bits 3-11
  w.Put(1, 1);      // bit 12
  // word 0b1'1111'1111'1101 = 0x1ffd, nbits 13
  EXPECT_EQ(Hex(w.Finish()), "0d000000fd1f0000");
  BitWriter straddle;
  straddle.Put(0, 30);
  straddle.Put(0xF, 4);  // two bits top of word 0 (0xc0000000), two bits in word 1 (3)
  EXPECT_EQ(Hex(straddle.Finish()), "22000000000000c003000000");
  // 1 | 2<<5 | 3<<10 | 4<<15 | 5<<20 | 6<<25
  EXPECT_EQ(PackFieldWidths(1, 2, 3, 4, 5, 6), 0x0C520C41u);
}

TEST(SegmentPayloadWriterTest, WordList) {
  const WordListBuild build = BuildWordList({"hi", "a"}, 10, nullptr);
  EXPECT_EQ(build.nextnum, 12u);
  // params: index at 48, area at 104; index: 2 blocks {10, 0, 8}, {11, 8, 16}
  // and the end record {0, 24}; area "ahi".
  EXPECT_EQ(Hex(build.payload),
            "30000000" "68000000" "00000000" "00000000"
            "02000000" "00000000"
            "0a000000" "00000000" "08000000" "00000000"
            "0b000000" "08000000" "10000000" "00000000"
            "00000000" "18000000" "00000000" "00000000"
            "616869");
}

TEST(SegmentPayloadWriterTest, Transliteration) {
  // Blocks of 1 (empty) and 2 bytes both start at id 2; area "AB" padded to
  // a word boundary, then the table at segment offset 32 + 76 = 108.
  EXPECT_EQ(Hex(BuildTransliteration({"AB"}, 2, {0, 0, 2}).payload),
            "30000000" "68000000" "6c000000" "00000000"
            "02000000" "00000000"
            "02000000" "00000000" "08000000" "00000000"
            "02000000" "00000000" "10000000" "00000000"
            "00000000" "10000000" "00000000" "00000000"
            "41420000"
            "00000000" "00000000" "02000000");
}

TEST(SegmentPayloadWriterTest, TranslatesAndC2C) {
  // W1 = 3, W2 = 2: 5-bit entries 3, 31, 1 -> 3 | 31<<5 | 1<<10 = 0x7e3.
  EXPECT_EQ(Hex(TranslatesPayload(PackFieldWidths(0, 3, 2, 0, 0), {3, 31, 1})),
            "00000000" "30000000" "60080000" "00000000" "0f000000" "e3070000");
  // Counts 1 0 1 0, starts 32 36 36 44, then x->X and the pair 1 -> 2.
  EXPECT_EQ(Hex(C2CPayload({{'x', 'X'}}, {}, {{1, 2}}, {})),
            "01000000" "00000000" "01000000" "00000000"
            "20000000" "24000000" "24000000" "2c000000"
            "78005800" "01000000" "02000000");
}

TEST(SegmentPayloadWriterTest, BitListBlocksAndPadding) {
  // One block of two 4-bit items {1, 2} padded from 3 bits: bits 0001 0010.
  const std::string payload =
      BitListPayload(7, {BitBlock{5, 4, 0x100, {{{1, 3}}, {{2, 2}}}}}, std::string());
  EXPECT_EQ(Hex(payload),
            "30000000" "58000000" "07000000" "00000000"
            "01000000" "00000000"
            "05000000" "00000000" "04000000" "00010000"
            "00000000" "08000000" "00000000" "00000000"
            "08000000" "21000000");
}

TEST(SegmentPayloadWriterTest, EncodingLayout) {
  const std::string payload = EncodingPayload(LatinEncoding({0xE9}));
  ASSERT_EQ(payload.size(), 2368u - 16);
  EXPECT_EQ(Hex(payload.substr(0, 8)), "0100000001000000");  // charactersize 1, one index entry
  EXPECT_EQ(payload[16 + 'a'], 'A');                        // T1 at segment offset 32
  EXPECT_EQ(payload[272 + 'A'], 'a');                       // T2 at 288
  EXPECT_EQ(Hex(payload.substr(1072 + 2 * 128, 2)), "e900");  // decode[128] at 1088
  EXPECT_EQ(Hex(payload.substr(1584, 4)), "e9000000");        // keys at 1600
  EXPECT_EQ(Hex(payload.substr(2096, 2)), "8000");            // codes at 2112
}

TEST(SegmentPayloadWriterTest, SizedCountedAndHeaderPayloads) {
  EXPECT_EQ(Hex(SizedPayload("ab")), "02000000000000006162");
  EXPECT_EQ(CompoundSplitterPayload("xyz"), "length=3:xyz");
  EXPECT_EQ(PaddedCompoundSplitterPayload("xyz"), "length=000000000003:xyz");
  EXPECT_EQ(CountedBlob("ab"), "2:ab");
  EXPECT_EQ(Hex(U32Payload(0x01020304)), "04030201");
}

TEST(SegmentPayloadWriterTest, ClassLatinEncodingKeysFitFiveBits) {
  const EncodingSpec spec = ClassLatinEncoding({0xE9}, {{0xE9, 'e'}});
  EXPECT_EQ(spec.t4['a'], 1);
  EXPECT_EQ(spec.t4['Z'], 26);
  EXPECT_EQ(spec.t4['7'], 27);
  EXPECT_EQ(spec.t4['.'], 0);
  EXPECT_EQ(spec.t4[128], 5);  // the variant takes its letter's class
}

}  // namespace
}  // namespace translating::native_app::mergeddict::fixtures
