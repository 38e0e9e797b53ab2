/*
 * Tests WriteOcrCache on small dictionaries built by the Source fixture. Source writes a container
 * with an Encoding and two side-0 word lists, the second depending on the first by checksum and
 * numbered after it, and validates the file into a segment table. The tests check a hand-computed
 * layout, the side and language fields, the short two-byte file, count saturation, and each
 * refusal.
 */
#include "translating/native_app/dictionary/ocr_cache.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/testing/container_writer.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

namespace translating::native_app::mergeddict {
namespace {

using fixtures::BuildWordList;
using fixtures::ContainerWriter;
using fixtures::EncodingSpec;
using fixtures::SegmentSpec;

// A dictionary file with an Encoding and two source word lists (side 0).
struct Source {
  std::string file;
  std::vector<SegmentEntry> table;
  std::map<std::string, uint32_t> w1_ids, w2_ids;

  // w1 ids start at w1_first, and w2 continues at w1's nextnum; table[0] is the Encoding, table[1]
  // w1 and table[2] w2.
  Source(const EncodingSpec& enc, const std::vector<std::string>& w1,
         const std::vector<std::string>& w2, uint32_t w1_first = 2) {
    ContainerWriter writer("en", "es");
    SegmentSpec encoding;
    encoding.type = kEncoding;
    encoding.payload = fixtures::EncodingPayload(enc);
    writer.AddSegment(encoding);
    const fixtures::WordListBuild b1 = BuildWordList(w1, w1_first, &enc);
    SegmentSpec s1;
    s1.type = kSharedWordsLangA;
    s1.firstnum = w1_first;
    s1.nextnum = b1.nextnum;
    s1.payload = b1.payload;
    // The returned checksum becomes w2's depend_src.
    const uint32_t sum1 = writer.AddSegment(s1);
    const fixtures::WordListBuild b2 = BuildWordList(w2, b1.nextnum, &enc);
    SegmentSpec s2;
    s2.type = kSourceOnlyWordsLangA;
    s2.depend_src_type = kSharedWordsLangA;
    s2.depend_src = sum1;
    s2.firstnum = b1.nextnum;
    s2.nextnum = b2.nextnum;
    s2.payload = b2.payload;
    writer.AddSegment(s2);
    file = writer.Finish();
    w1_ids = b1.ids;
    w2_ids = b2.ids;
    EXPECT_TRUE(ValidateContainers(
        {{reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size())}},
        &table));
  }
  bool Write(std::string* out, std::string* error, int side = 0) const {
    return WriteOcrCache("en", "es", side, Encoding::FromSegment(table[0]), table[1], table[2],
                         out, error);
  }
  // The dictionary file and the cache validate together.
  bool ValidatesWith(const std::string& cache) const {
    std::vector<SegmentEntry> rows;
    return ValidateContainers(
        {{reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size())},
         {reinterpret_cast<const uint8_t*>(cache.data()), static_cast<uint32_t>(cache.size())}},
        &rows);
  }
};

// Reads the u32 at a byte offset of s with ReadU32.
uint32_t At(const std::string& s, size_t offset) {
  return ReadU32(reinterpret_cast<const uint8_t*>(s.data()) + offset);
}

TEST(OcrCacheTest, IndexesFormsByLengthWithCountsAndPrefixes) {
  const EncodingSpec enc = fixtures::ClassLatinEncoding();
  Source src(enc, {"c", "ab"}, {"Ab"});
  ASSERT_EQ(src.table.size(), 4u);
  std::string cache, error;
  ASSERT_TRUE(src.Write(&cache, &error)) << error;
  EXPECT_TRUE(src.ValidatesWith(cache));

  // Hand-computed layout: forms "\3" (c) and "\1\2" (ab, Ab share it).
  const size_t seg = 48;
  // 48 bytes of header and parameters, 48 of block index for M = 2, 4 of characters (3 used plus
  // padding), 8 for two word entries, and 4 * (2 * 1024 + 1) for prefixes.
  const uint32_t seg_length = 48 + 48 + 4 + 8 + 4 * 2049;
  // The file adds a 48-byte header before the segment and a 16-byte End after it.
  EXPECT_EQ(cache.size(), 48u + seg_length + 16);
  EXPECT_EQ(At(cache, 8), cache.size());
  EXPECT_EQ(ReadU16(reinterpret_cast<const uint8_t*>(cache.data()) + seg), kSourceOcrWordsLangA);
  EXPECT_EQ(At(cache, seg + 8), seg_length);
  // The depend type at segment offset 4 is w2's type.
  EXPECT_EQ(ReadU16(reinterpret_cast<const uint8_t*>(cache.data()) + seg + 4),
            kSourceOnlyWordsLangA);
  const uint32_t w2_next = SegmentNextNum(src.table[2]);
  EXPECT_EQ(At(cache, seg + 24), w2_next);
  EXPECT_EQ(At(cache, seg + 28), w2_next);
  // The block index is at 48, the characters at 96, the words at 100 and the prefixes at 108.
  const std::vector<uint32_t> params = {48, 96, 100, 108};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At(cache, seg + 32 + 4 * i), params[i]);
  // M = 2 and 0, then block 0 (word 0, bit 0, 8 bits, 0), block 1 (word 1, bit 8, 16 bits, 0), and
  // the closing pair (2 words, 24 bits).
  const std::vector<uint32_t> block_index = {2, 0, 0, 0, 8, 0, 1, 8, 16, 0, 2, 24};
  for (size_t i = 0; i < block_index.size(); ++i) {
    EXPECT_EQ(At(cache, seg + 48 + 4 * i), block_index[i]) << i;
  }
  EXPECT_EQ(cache.substr(seg + 96, 4), std::string("\3\1\2\0", 4));
  EXPECT_EQ(At(cache, seg + 100), src.w1_ids.at("c") + (1u << 24));
  // Count 2 because "Ab" in w2 maps to the same form; the id is w1's because w1 wins ties.
  EXPECT_EQ(At(cache, seg + 104), src.w1_ids.at("ab") + (2u << 24));
  // Keys: "c" = 3 * 32 = 96, "ab" = 1024 + 32 + 2 = 1058.
  auto prefix = [&](int k) { return At(cache, seg + 108 + 4 * k); };
  // Keys 0 to 96 point at word 0, 97 to 1058 at word 1, and 1059 through 2048 past the end.
  EXPECT_EQ(prefix(0), 0u);
  EXPECT_EQ(prefix(96), 0u);
  EXPECT_EQ(prefix(97), 1u);
  EXPECT_EQ(prefix(1058), 1u);
  EXPECT_EQ(prefix(1059), 2u);
  EXPECT_EQ(prefix(2048), 2u);
}

TEST(OcrCacheTest, SideAndLongLanguageCodes) {
  Source src(fixtures::ClassLatinEncoding(), {"a"}, {"b"});
  std::string cache, error;
  ASSERT_TRUE(WriteOcrCache("abcdefghijklmnopq", "es", 1, Encoding::FromSegment(src.table[0]),
                            src.table[1], src.table[2], &cache, &error));
  // The 17-character code is cut to 15 bytes plus a NUL in the 16-byte field at offset 16.
  EXPECT_EQ(cache.substr(16, 16), std::string("abcdefghijklmno\0", 16));
  // Side 1 gives the LangB segment type.
  EXPECT_EQ(ReadU16(reinterpret_cast<const uint8_t*>(cache.data()) + 48), kSourceOcrWordsLangB);
}

TEST(OcrCacheTest, TwoByteEncodingGivesHeaderAndEndOnly) {
  Source src(fixtures::TwoByteEncoding({0}), {"ab"}, {"cd"});
  std::string cache, error;
  ASSERT_TRUE(src.Write(&cache, &error)) << error;
  // Only the 48-byte header and the 16-byte End.
  EXPECT_EQ(cache.size(), 64u);
  EXPECT_EQ(At(cache, 8), 64u);
  EXPECT_TRUE(src.ValidatesWith(cache));
}

TEST(OcrCacheTest, CountOfASharedFormStopsAt255) {
  // 256 case variants of one eight-letter word in w1 and one more in w2.
  std::vector<std::string> variants;
  // Each mask bit uppercases one letter, giving 256 words that share one form; with w2's word that
  // makes 257, past the cap of 255.
  for (int mask = 0; mask < 256; ++mask) {
    std::string w = "abcdefgh";
    for (int b = 0; b < 8; ++b) {
      if (mask & (1 << b)) w[b] = static_cast<char>(w[b] - 32);
    }
    variants.push_back(w);
  }
  Source src(fixtures::ClassLatinEncoding(), variants, {"ABCDEFGH"});
  std::string cache, error;
  ASSERT_TRUE(src.Write(&cache, &error)) << error;
  // The words offset at segment offset 40 counts from the segment, which starts at file offset 48.
  const uint32_t words_at = 48 + At(cache, 48 + 40);
  const uint32_t entry = At(cache, words_at);
  EXPECT_EQ(entry >> 24, 255u);
  // The entry keeps the id of the form's first word, which lies below w2's nextnum.
  EXPECT_LT(entry & 0xFFFFFFu, SegmentNextNum(src.table[2]));
}

TEST(OcrCacheTest, RefusesWhatTheTablesCannotHold) {
  std::string cache, error;
  // ASCII sort keys are not 5-bit classes.
  Source ascii(fixtures::LatinEncoding(), {"a"}, {"b"});
  EXPECT_FALSE(ascii.Write(&cache, &error));
  EXPECT_NE(error.find("class"), std::string::npos);
  // w1's ids lie past w2's numbering.
  Source ids(fixtures::ClassLatinEncoding(), {"a"}, {"b"});
  // Swapping the lists makes w2_nextnum w1's nextnum, which the ids of the list now passed as w1
  // reach or pass.
  EXPECT_FALSE(WriteOcrCache("en", "es", 0, Encoding::FromSegment(ids.table[0]), ids.table[2],
                             ids.table[1], &cache, &error));
  // Ids of 2^24 and more do not fit the word table.
  Source big(fixtures::ClassLatinEncoding(), {"a"}, {"b"}, 1u << 24);
  EXPECT_FALSE(big.Write(&cache, &error));
  // A default-constructed Encoding must also be refused.
  EXPECT_FALSE(WriteOcrCache("en", "es", 0, Encoding(), ids.table[1], ids.table[2], &cache,
                             &error));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
