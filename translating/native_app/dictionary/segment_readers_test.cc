// Bit fields, quantised scores, word coding, word lists and CJK spacing on
// writer-made segments.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/bit_array.h"
#include "translating/native_app/dictionary/cjk_spacing.h"
#include "translating/native_app/dictionary/quantized_score.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/word_encoding.h"
#include "translating/native_app/dictionary/word_lists.h"

namespace translating::native_app::mergeddict {
namespace {

using fixtures::BitWriter;
using fixtures::SegmentSet;
using fixtures::SegmentSpec;

BitArray ArrayOf(const std::string& bytes) {
  return BitArray(reinterpret_cast<const uint8_t*>(bytes.data()) + 4, bytes.size() - 4,
                  ReadU32(reinterpret_cast<const uint8_t*>(bytes.data())));
}

TEST(BitArrayTest, WholeWordsStraddlingFieldsAndTheEnd) {
  BitWriter w;
  w.Put(0x89ABCDEF, 32);
  w.Put(0x01234567, 32);
  const std::string bytes = w.Finish();
  const BitArray bits = ArrayOf(bytes);
  // Bit positions count up from the least significant bit of word 0. A field starting at 28
  // therefore takes word 0's top bits as its low part and word 1's bottom bits as its high part.
  EXPECT_EQ(ReadBitField(bits, 0, 32), 0x89ABCDEFu);
  EXPECT_EQ(ReadBitField(bits, 32, 32), 0x01234567u);
  // Bits 28-35: the top nibble of word 0 below the low nibble of word 1.
  EXPECT_EQ(ReadBitField(bits, 28, 8), 0x78u);
  EXPECT_EQ(ReadBitField(bits, 4, 0), 0u);
  // Bits 60-63 are the top nibble of 0x01234567, which is 0, and bits 56-63 are its top byte,
  // 0x01.
  EXPECT_EQ(ReadBitField(bits, 60, 4), 0x0u);
  EXPECT_EQ(ReadBitField(bits, 56, 8), 0x01u);
  EXPECT_EQ(ReadBitField(bits, 57, 8), 0u);  // ends past nbits
  uint64_t pos = 60;
  // A field that runs past the end reads 0, but the position still advances by the full width,
  // from 60 to 68.
  EXPECT_EQ(ReadBitFieldAdvance(bits, &pos, 8), 0u);
  EXPECT_EQ(pos, 68u);
  pos = 0;
  EXPECT_EQ(ReadBitFieldAdvance(bits, &pos, 4), 0xFu);
  EXPECT_EQ(pos, 4u);
}

TEST(BitArrayTest, ClaimedBitsBeyondTheSegmentReadAsZero) {
  SegmentSet set;
  SegmentSpec spec;
  spec.type = kTranslatesLangA;
  spec.payload = std::string("\xe8\x03\x00\x00\xff\xff\xff\xff", 8);  // nbits 1000, one word
  const SegmentEntry seg = set.Add(spec);
  // The payload's leading u32 claims 1000 bits, but only one 32-bit word follows it. The array is
  // cut to 32 bits and reports itself incomplete.
  const BitArray bits = BitArray::AtSegmentOffset(seg, 32);
  EXPECT_FALSE(bits.complete());
  EXPECT_EQ(bits.nbits(), 32u);
  EXPECT_EQ(ReadBitField(bits, 0, 32), 0xFFFFFFFFu);
  // Bits 30 to 37 go past the 32 that are present, so the read returns 0.
  EXPECT_EQ(ReadBitField(bits, 30, 8), 0u);
  // Two bytes before the segment end leave no room for the count word, so the array is empty.
  EXPECT_EQ(BitArray::AtSegmentOffset(seg, seg.length - 2).nbits(), 0u);
  // Here the start plus the width exceeds 64 bits, and the read still returns 0.
  EXPECT_EQ(ReadBitField(bits, ~uint64_t{0} - 3, 8), 0u);
}

TEST(BitArrayTest, FieldWidths) {
  const std::array<int, 6> w = UnpackFieldWidths(fixtures::PackFieldWidths(1, 2, 3, 31, 0, 17));
  EXPECT_EQ(w, (std::array<int, 6>{1, 2, 3, 31, 0, 17}));
  // Only the top two bits are set, and none of the six widths picks them up.
  EXPECT_EQ(UnpackFieldWidths(0xC0000000u), (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
}

TEST(QuantizedScoreTest, CodesFromBytes) {
  // Byte 127 gives code 128, and byte 128 starts the stepped range at the same code 128. Byte 254
  // gives (254 - 128) * 4 + 128 = 632.
  const std::pair<int, int> cases[] = {{0, 1}, {126, 127}, {127, 128}, {128, 128},
                                       {129, 132}, {254, 632}, {255, 4088}};
  for (const auto& [b, code] : cases) EXPECT_EQ(QuantizedCodeFromByte(b), code) << b;
}

TEST(QuantizedScoreTest, IntegerAndFloatForms) {
  // slope[7] = 12 makes the u16 at byte 14 nonzero, which selects the integer form.
  const std::string integer = fixtures::IntegerScoreTable({4, 8, 0, 0, 0, 0, 0, 12},
                                                         {0, 100, 0, 0, 0, 0, 0, 7});
  const auto* it = reinterpret_cast<const uint8_t*>(integer.data());
  EXPECT_EQ(DecodeQuantizedScore(it, 40), 40.0f);           // band 0: (40*4 >> 2) + 0
  EXPECT_EQ(DecodeQuantizedScore(it, 512 + 5), 110.0f);     // band 1: (5*8 >> 2) + 100
  EXPECT_EQ(DecodeQuantizedScore(it, 7 * 512 + 3), 16.0f);  // band 7: (3*12 >> 2) + 7
  EXPECT_EQ(DecodeQuantizedScore(it, 4088), -999999.0f);

  // The u16 at byte 14 is the high half of scale[3] = 0.0f, so this table decodes in float form.
  const std::string floats = fixtures::FloatScoreTable({0.5f, -0.25f, 2.0f, 0}, {-1.0f, 3.0f, 1.0f, 0});
  const auto* ft = reinterpret_cast<const uint8_t*>(floats.data());
  // 10 * 0.5 - 1.0 = 4.
  EXPECT_EQ(DecodeQuantizedScore(ft, 10), 4.0f);            // k 0
  // 600 * -0.25 + 3.0 = -147.
  EXPECT_EQ(DecodeQuantizedScore(ft, 600), -147.0f);        // k 1
  EXPECT_EQ(DecodeQuantizedScore(ft, 3 * 512), -381.0f);    // k 1 for band 3
  // 3585 * 2.0 + 1.0 = 7171.
  EXPECT_EQ(DecodeQuantizedScore(ft, 7 * 512 + 1), 7171.0f);  // k 2
  EXPECT_EQ(DecodeQuantizedScore(ft, 4088), -999999.0f);
  // Code 4088 is answered before the table is read, so a null table still yields the
  // whole-sentence score.
  EXPECT_EQ(DecodeQuantizedScore(nullptr, 4088), -999999.0f);
  EXPECT_EQ(DecodeQuantizedScore(nullptr, 12), 0.0f);
}

class EncodingTest : public ::testing::Test {
 protected:
  // Wraps the spec's payload in an Encoding segment held by set_ and reads it back through
  // Encoding::FromSegment.
  Encoding Make(const fixtures::EncodingSpec& spec) {
    SegmentSpec seg;
    seg.type = kEncoding;
    seg.payload = fixtures::EncodingPayload(spec);
    return Encoding::FromSegment(set_.Add(seg));
  }
  SegmentSet set_;
};

TEST_F(EncodingTest, ByteTables) {
  fixtures::EncodingSpec spec = fixtures::LatinEncoding({0xE9}, {{0xE9, 'e'}});
  spec.t4[200] = 200;
  const Encoding enc = Make(spec);
  ASSERT_FALSE(enc.is_null());
  EXPECT_EQ(EncodingByteTable1(enc, 'a'), 'A');
  // Values of 256 and above pass through tables 1 and 2 unchanged. For the same kind of value,
  // table 3 answers -1 and table 4 answers 0.
  EXPECT_EQ(EncodingByteTable1(enc, 300), 300);
  EXPECT_EQ(EncodingByteTable2(enc, 'Q'), 'q');
  EXPECT_EQ(EncodingByteTable2(enc, 256), 256);
  EXPECT_EQ(EncodingByteTable3(enc, 128), 'e');
  EXPECT_EQ(EncodingByteTable3(enc, 256), -1);
  EXPECT_EQ(EncodingByteTable4(enc, 'B'), 'b');
  EXPECT_EQ(EncodingByteTable4(enc, 200), 0);
  EXPECT_EQ(EncodingByteTable4(enc, 999), 0);
}

TEST_F(EncodingTest, OneByteCoding) {
  const Encoding enc = Make(fixtures::LatinEncoding({0xE9, 0x1E9E}));
  // é, the first character listed in the spec, encodes as byte 0x80, and U+1E9E, the second, as
  // 0x81. ASCII letters and punctuation stay as they are.
  EXPECT_EQ(EncodeWord(enc, "h\xc3\xa9!"), "h\x80!");
  EXPECT_EQ(DecodeWord(enc, "h\x80!"), "h\xc3\xa9!");
  // Decoding writes capital sharp s as "SS", as AppendCodepointUtf8 does below.
  EXPECT_EQ(DecodeWord(enc, "\x81"), "SS");  // U+1E9E
  EXPECT_EQ(EncodeWord(enc, ""), "");
  EXPECT_EQ(DecodeWord(enc, ""), "");
  // One character missing from the index spoils the whole word.
  EXPECT_EQ(EncodeWord(enc, "a\xe2\x82\xac" "b"), "-BOGUS-");
  EXPECT_EQ(EncodeWord(enc, "a\tb"), "-BOGUS-");  // below 32 goes through the index
}

TEST_F(EncodingTest, TwoByteCoding) {
  const Encoding enc = Make(fixtures::TwoByteEncoding({0x4E, 0x00}));
  // Index: high byte 0x00 -> code 2, 0x4E -> code 1.
  EXPECT_EQ(EncodeWord(enc, "\xe4\xb8\xad" "a"), std::string("\x01\x2d\x02\x61", 4));
  // A trailing lead byte with no second byte is dropped. The same happens when "\x01" stands
  // alone.
  EXPECT_EQ(DecodeWord(enc, std::string("\x01\x2d\x02\x61\x01", 5)), "\xe4\xb8\xad" "a");
  EXPECT_EQ(DecodeWord(enc, "\x01"), "");
  // U+20AC has high byte 0x20, which the index lacks.
  EXPECT_EQ(EncodeWord(enc, "\xe2\x82\xac"), "-BOGUS-");
}

TEST_F(EncodingTest, OtherCharacterSizesAndShortSegments) {
  fixtures::EncodingSpec spec = fixtures::LatinEncoding();
  spec.charactersize = 3;
  const Encoding enc = Make(spec);
  // Character size 3 yields the same marker string whether encoding or decoding.
  EXPECT_EQ(DecodeWord(enc, "ab"), "-BOGUS_charactersize-");
  EXPECT_EQ(EncodeWord(enc, "ab"), "-BOGUS_charactersize-");
  SegmentSpec small;
  small.type = kEncoding;
  small.payload = std::string(kMinEncodingLength - 20, '\0');
  // The 16-byte header plus this payload, even after padding, stays below kMinEncodingLength, so
  // FromSegment gives a null Encoding.
  EXPECT_TRUE(Encoding::FromSegment(set_.Add(small)).is_null());
  EXPECT_EQ(DecodeWord(Encoding(), "ab"), "-BOGUS_charactersize-");
  // A null Encoding decodes to the character-size marker, yet its byte table 1 passes characters
  // through.
  EXPECT_EQ(EncodingByteTable1(Encoding(), 'a'), 'a');
}

TEST(Utf8Test, DecodeStopsAtTheEndAndAppendKeepsSharpS) {
  const std::string cut = "\xe4\xb8";
  const char* pos = cut.data();
  // The cut three-byte sequence stops at the end of the input. Lead payload 4 and continuation
  // 0x38 give (4 << 6) | 0x38, and pos moves past both bytes.
  EXPECT_EQ(DecodeUtf8Char(&pos, cut.data() + cut.size()), (4u << 6) | 0x38);
  EXPECT_EQ(pos, cut.data() + 2);
  const std::string four = "\xf0\x9f\x98\x80";
  pos = four.data();
  EXPECT_EQ(DecodeUtf8Char(&pos, four.data() + 4), 0x1F600u);
  std::string out;
  AppendCodepointUtf8(0x1E9E, &out);
  AppendCodepointUtf8(0x1E9F, &out);
  // U+1E9F is appended as its own three bytes; only U+1E9E turns into SS.
  AppendCodepointUtf8(0x1F600, &out);
  EXPECT_EQ(out, "SS\xe1\xba\x9f\xf0\x9f\x98\x80");
}

class WordListTest : public ::testing::Test {
 protected:
  SegmentEntry AddList(const std::string& payload, uint32_t first, uint32_t next) {
    SegmentSpec spec;
    spec.type = kSharedWordsLangA;
    spec.firstnum = first;
    spec.nextnum = next;
    spec.payload = payload;
    return set_.Add(spec);
  }
  SegmentSet set_;
};

TEST_F(WordListTest, WordsById) {
  // The ids show the words ordered by length and then byte-wise: a, hi, ok, hello from 10.
  const fixtures::WordListBuild build =
      fixtures::BuildWordList({"ok", "hello", "a", "hi"}, 10, nullptr);
  EXPECT_EQ(build.ids.at("a"), 10u);
  EXPECT_EQ(build.ids.at("hi"), 11u);
  EXPECT_EQ(build.ids.at("ok"), 12u);
  EXPECT_EQ(build.ids.at("hello"), 13u);
  const std::vector<SegmentEntry> lists = {AddList(build.payload, 10, build.nextnum)};
  // Id 0 reads as empty and id 1 as "-IDENTITY-", even with no lists at all. Ids outside
  // [firstnum, nextnum) = [10, 14) give "-bogus-".
  EXPECT_EQ(WordBytesById(lists, 0), "");
  EXPECT_EQ(WordBytesById(lists, 1), "-IDENTITY-");
  EXPECT_EQ(WordBytesById(lists, 10), "a");
  EXPECT_EQ(WordBytesById(lists, 12), "ok");
  EXPECT_EQ(WordBytesById(lists, 13), "hello");
  EXPECT_EQ(WordBytesById(lists, 14), "-bogus-");
  EXPECT_EQ(WordBytesById(lists, 9), "-bogus-");
  EXPECT_EQ(WordBytesById({}, 1), "-IDENTITY-");
}

TEST_F(WordListTest, BlocksAndContainingSegments) {
  fixtures::ListLayout layout;
  layout.blocks = {{5, 0, 8, 0}, {7, 8, 8, 0}, {7, 16, 8, 0}};
  layout.end_bit_offset = 24;
  layout.area = "xyz";
  const SegmentEntry seg = AddList(fixtures::ListPayload(layout), 3, 9);
  const BlockIndex index = BlockIndex::OfSegment(seg);
  ASSERT_TRUE(index.valid());
  EXPECT_FALSE(FindBlockForId(index, 4).has_value());
  // The block found is the last one whose first id is at most the id. So 4 finds none, and 100
  // falls to block 2.
  EXPECT_EQ(FindBlockForId(index, 5), 0u);
  EXPECT_EQ(FindBlockForId(index, 7), 2u);  // ties go to the last
  EXPECT_EQ(FindBlockForId(index, 100), 2u);
  EXPECT_EQ(index.end_record()->bit_offset, 24u);
  EXPECT_EQ(WordBytesById({seg}, 3), "");  // before the first block
  EXPECT_EQ(WordBytesById({seg}, 6), "y");
  EXPECT_EQ(WordBytesById({seg}, 7), "z");

  // This second list claims ids 0 to 99, which overlap seg's range. FindContainingSegment answers
  // with whichever covering list comes first in the vector.
  const SegmentEntry later = AddList(fixtures::ListPayload(layout), 0, 100);
  EXPECT_EQ(FindContainingSegment({seg, later}, 5)->segment, seg.segment);
  EXPECT_EQ(FindContainingSegment({later, seg}, 5)->segment, later.segment);
  // 9 is seg's nextnum, so it lies just outside [3, 9).
  EXPECT_EQ(FindContainingSegment({seg}, 9), nullptr);
}

TEST_F(WordListTest, HostileOffsetsReadNothing) {
  fixtures::ListLayout layout;
  // First the block's bit offset, then its third field, is set close to 2^32, and either way the
  // word reads as empty.
  layout.blocks = {{2, 0xFFFFFFF8u, 32, 0}};
  layout.area = "abcd";
  EXPECT_EQ(WordBytesById({AddList(fixtures::ListPayload(layout), 2, 9)}, 3), "");
  layout.blocks = {{2, 0, 0xFFFFFFF8u, 0}};
  EXPECT_EQ(WordBytesById({AddList(fixtures::ListPayload(layout), 2, 9)}, 3), "");
  // A block count that claims more records than the segment holds.
  std::string payload = fixtures::ListPayload(layout);
  payload[16] = '\x7f';
  const SegmentEntry bad = AddList(payload, 2, 9);
  EXPECT_FALSE(BlockIndex::OfSegment(bad).valid());
  EXPECT_EQ(WordBytesById({bad}, 3), "");
  // An index offset past the segment.
  payload = fixtures::ListPayload(layout);
  payload[0] = '\xff';
  EXPECT_EQ(WordBytesById({AddList(payload, 2, 9)}, 3), "");
}

TEST(CjkSpacingTest, SpacesAfterCjkAndThai) {
  // A space goes after a Han or Thai character only when another character follows and no space is
  // already there. A Latin letter before a Han character gets none.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"ab", "ab"},
      {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad \xe6\x96\x87"},    // two Han characters
      {"\xe4\xb8\xad \xe6\x96\x87", "\xe4\xb8\xad \xe6\x96\x87"},   // already spaced
      {"\xe0\xb8\x81\xe0\xb8\x82", "\xe0\xb8\x81 \xe0\xb8\x82"},    // Thai
      {"\xe4\xb8\xad" "a", "\xe4\xb8\xad a"},
      {"a\xe4\xb8\xad", "a\xe4\xb8\xad"},
      {"\xe1\xba\x9e", "SS"},
      {"\xe4\xb8", "\xc4\xb8"},  // cut-off sequence: one character, U+0138
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SpaceOutCjkThai(in), out) << in;
}

}  // namespace
}  // namespace translating::native_app::mergeddict
