// Round trips of every table kind through the loaders, and pinned bytes.
#include "nlp/approx_map/testing/table_builder.h"

#include <random>
#include <set>
#include <string>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/internal/approx_builder_util_loader.h"
#include "nlp/approx_map/internal/mem_reader.h"
#include "nlp/approx_map/public/bloomier_filter.h"
#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/approx_map/testing/ngram_key.h"

namespace nlp::fixtures {
namespace {

using nlp::fixtures::AlignedBuffer;

// Pad(n) takes the length of the block just written and adds zeros up to the next multiple of the
// writer's factor: at factor 8, 4 gets 4 more bytes and 17 gets 7 more; at factor 1 nothing is
// added.
TEST(SegmentWriterTest, PadsBlocksToTheFactor) {
  SegmentWriter eight(8);
  eight.U32(7);
  eight.Pad(4);
  EXPECT_EQ(eight.size(), 8u);
  eight.Bytes(std::string(13, 'x'));
  eight.Pad(17);  // 4 + 13: seven bytes follow
  EXPECT_EQ(eight.size(), 8u + 13 + 7);
  SegmentWriter one(1);
  one.U32(7);
  one.Pad(4);
  EXPECT_EQ(one.size(), 4u);
}

// Pinned outputs; a one-id sequence hashes the same as MixId of that id with the same second
// argument.
TEST(NgramKeyTest, HashVectors) {
  EXPECT_EQ(MixId(5, 7), 0x06c758c0941d5a97ULL);
  EXPECT_EQ(MixId(0, 0), 0x66007fe9d1689e74ULL);
  EXPECT_EQ(SequenceKey({5}, 7), 0x06c758c0941d5a97ULL);
  EXPECT_EQ(SequenceKey({5, 9}, 7), 0xe067b21a28d1a227ULL);
}

// Words are little-endian, so the key's bytes appear reversed; the 28 bytes after type and subtype
// get 4 zero bytes to reach 32 at factor 8.
TEST(TableBuilderTest, ExactTableBytes) {
  SegmentWriter out(8);
  TableOptions options;
  options.kind = TableKind::kTest;
  TableStats stats;
  ASSERT_TRUE(WriteTable({{0x0102030405060708ULL, 3}}, 3, options, &out, &stats));
  const std::string expected =
      "04000000" "00000000"                  // table type 4, subtype
      "00000000" "00000000" "00000000"       // error rates
      "0100000000000000" "0300000000000000"  // num_keys 1, max_code 3
      "00000000"                             // pad(28)
      "0807060504030201" "0300000000000000"; // key, code
  EXPECT_EQ(absl::BytesToHexString(out.bytes()), expected);
}

// Key 5 has low bit 1, so it lands in table 1 and table 0 is written with zero keys; factor 1
// leaves no padding between fields.
TEST(TableBuilderTest, TableSetBytesWithPaddingFactorOne) {
  SegmentWriter out(1);
  TableOptions options;
  options.kind = TableKind::kTest;
  options.tables_per_set = 2;
  TableStats stats;
  ASSERT_TRUE(WriteTableSet({{5, 1}}, 1, options, &out, &stats));
  const std::string expected =
      "02000000"                                                // two tables
      "00000000" "04000000" "00000000"                          // index 0, test table
      "000000000000000000000000" "0000000000000000" "0100000000000000"
      "01000000" "04000000" "00000000"                          // index 1, test table
      "000000000000000000000000" "0100000000000000" "0100000000000000"
      "0500000000000000" "0100000000000000";                    // key 5 -> code 1
  EXPECT_EQ(absl::BytesToHexString(out.bytes()), expected);
}

TEST(TableBuilderTest, BloomierTableLayout) {
  // One key, codes 0..3: 12 fingerprint bits + 2 code bits = 14-bit
  // elements over ceil(1.23) + 16 = 18 cells, stored in 4 words.
  SegmentWriter out(8);
  TableOptions options;
  options.kind = TableKind::kBloomier2;
  TableStats stats;
  ASSERT_TRUE(WriteTable({{77, 2}}, 3, options, &out, &stats));
  const std::string head =
      "00000000" "02000000"                  // Bloomier filter, subtype 2
      "0c000000" "00000000" "00000000"       // error rates: 12 fingerprint bits
      "0100000000000000" "0300000000000000"  // num_keys 1, max_code 3
      "00000000"                             // pad(28)
      "02000000" "00000000"                  // fast array, pad(4)
      "1200000000000000" "0e000000"          // 18 elements of 14 bits
      "0400000000000000" "40000000" "06000000"  // 4 cells of 64 bits
      "00000000";                            // pad(28)
  const std::string tail =
      "00000000" "ff3f000000000000" "0000000000000000"  // padding_, mask, ones
      "00000000"                                        // pad(32 + 20)
      "03000000" "00000000";                            // three hashes, pad(4)
  const std::string hex = absl::BytesToHexString(out.bytes());
  EXPECT_EQ(hex.substr(0, head.size()), head);
  // The 64 skipped hex digits are the four 64-bit cell words, whose content depends on the seed.
  EXPECT_EQ(hex.substr(head.size() + 64, tail.size()), tail);
  // Three slot hashes and the fingerprint hash of 24 bytes each, then the
  // fingerprint mask.
  EXPECT_EQ(hex.size(), head.size() + 64 + tail.size() + 4 * 48 + 16);
  // The fingerprint mask 0x3fff keeps the 14 element bits: 12 fingerprint plus 2 code bits.
  EXPECT_EQ(hex.substr(hex.size() - 16), "ff3f000000000000");
  // The slot hashes reduce modulo the 18 cells.
  const size_t hashes = head.size() + 64 + tail.size();
  // In each 24-byte hash, bytes 16 to 23 hold the modulus, 18 cells = 0x12.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hex.substr(hashes + 48 * i + 32, 16), "1200000000000000") << i;
  }
}

// Three refusals: key 9 with two codes, code 4 above max_code 3, and a negative fingerprint width.
TEST(TableBuilderTest, RefusesOneKeyWithTwoCodes) {
  SegmentWriter out(8);
  TableStats stats;
  EXPECT_FALSE(WriteTable({{9, 1}, {9, 2}}, 3, TableOptions(), &out, &stats));
  EXPECT_FALSE(WriteTable({{9, 4}}, 3, TableOptions(), &out, &stats));
  TableOptions negative;
  negative.fingerprint_bits = -1;
  EXPECT_FALSE(WriteTable({{9, 2}}, 3, negative, &out, &stats));
}

struct KindCase {
  const char* name;
  TableKind kind;
  int fingerprint_bits;
  int misassignment_bits;
  int tables_per_set;
  int padding_factor;
};

class TableRoundTripTest : public ::testing::TestWithParam<KindCase> {};

// Every stored key returns its code, and the false-positive rate measured on
// 100,000 absent keys is within a factor 2 of the promised one.
TEST_P(TableRoundTripTest, StoredKeysExactAbsentKeysAtPromisedRate) {
  const KindCase& c = GetParam();
  std::mt19937_64 rng(42);
  KeyCodes keys;
  std::set<uint64_t> stored;
  const uint64_t max_code = 3;
  // The set keeps keys distinct, since one key drawn twice with different codes would make
  // WriteTableSet fail.
  while (keys.size() < 1500) {
    const uint64_t key = rng();
    if (stored.insert(key).second) keys.emplace_back(key, rng() % (max_code + 1));
  }
  TableOptions options;
  options.kind = c.kind;
  options.fingerprint_bits = c.fingerprint_bits;
  options.misassignment_bits = c.misassignment_bits;
  options.tables_per_set = c.tables_per_set;
  SegmentWriter out(c.padding_factor);
  TableStats stats;
  ASSERT_TRUE(WriteTableSet(keys, max_code, options, &out, &stats));
  AlignedBuffer buffer(out.bytes());
  nlp::approx_map::MemReader reader(buffer.data(), buffer.size());
  uint32_t mask = 0;
  // The loader reports tables_per_set - 1 as the mask that picks a key's table.
  nlp::ApproxTableSet set = nlp::LoadTableSet(&reader, c.padding_factor, &mask);
  ASSERT_FALSE(set.empty());
  // Nothing may be left over, so the written layout and its padding must match what the loader
  // reads.
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(mask, static_cast<uint32_t>(c.tables_per_set - 1));
  for (const auto& [key, code] : keys) {
    const auto* table = static_cast<const nlp::BoundedTable*>(
        set[mask & static_cast<uint32_t>(key)].get());
    uint64_t found = ~uint64_t{0};
    ASSERT_TRUE(table->Lookup(key, &found)) << key;
    EXPECT_EQ(found, code) << key;
    // With the bound set to the key's own code, the lookup must still find that exact code.
    ASSERT_TRUE(table->BoundedLookup(key, code, &found));
    EXPECT_EQ(found, code);
  }
  int hits = 0;
  const int kAbsent = 100000;
  // i counts only keys that were not stored, so exactly 100,000 absent keys are probed.
  for (int i = 0; i < kAbsent;) {
    const uint64_t key = rng();
    if (stored.count(key)) continue;
    ++i;
    uint64_t found;
    if (set[mask & static_cast<uint32_t>(key)]->Lookup(key, &found)) {
      ++hits;
      EXPECT_LE(found, max_code);
    }
  }
  const double measured = static_cast<double>(hits) / kAbsent;
  if (c.kind == TableKind::kTest) {
    EXPECT_EQ(hits, 0);
  } else {
    // Below 0.001 the expected hits would be too few for a factor-2 band; with 6 fingerprint and 2
    // code bits a Bloomier promise is 4/256, about 1,560 hits.
    EXPECT_GT(stats.promised_false_positive_rate, 0.001);
    EXPECT_LE(measured, 2 * stats.promised_false_positive_rate);
    EXPECT_GE(measured, 0.5 * stats.promised_false_positive_rate);
  }
}

// Factor-1 cases exercise the unpadded layout; the test kind needs no fingerprint bits.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, TableRoundTripTest,
    ::testing::Values(KindCase{"bloomier1", TableKind::kBloomier1, 6, 0, 1, 8},
                      KindCase{"bloomier2", TableKind::kBloomier2, 6, 0, 2, 8},
                      KindCase{"bloomier3", TableKind::kBloomier3, 6, 0, 1, 1},
                      KindCase{"bloomier4", TableKind::kBloomier4, 6, 0, 4, 8},
                      KindCase{"unary", TableKind::kUnary, 6, 8, 1, 8},
                      KindCase{"unary_padding_one", TableKind::kUnary, 6, 8, 2, 1},
                      KindCase{"test", TableKind::kTest, 0, 0, 2, 8}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nlp::fixtures
