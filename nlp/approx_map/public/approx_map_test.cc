// String-keyed approximate map: builder round trips and load failures.
#include "nlp/approx_map/public/approx_map.h"

#include <map>
#include <random>
#include <string>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/approx_map/testing/approx_map_writer.h"
#include "util/hash/string_hash.h"

namespace nlp {
namespace {

using fixtures::AlignedBuffer;

// Values cycle through -3..3, giving 7 distinct values once n reaches 7.
std::map<std::string, long long> Clusters(int n) {
  std::map<std::string, long long> entries;
  for (int i = 0; i < n; ++i) entries[absl::StrCat("word", i)] = (i % 7) - 3;
  return entries;
}

std::string Build(const std::map<std::string, long long>& entries, uint64_t seed,
                  int padding_factor, nlp::fixtures::TableKind kind) {
  nlp::fixtures::SegmentWriter out(padding_factor);
  nlp::fixtures::TableOptions options;
  options.kind = kind;
  // 10 fingerprint bits set the false-positive budget that the first test checks.
  options.fingerprint_bits = 10;
  nlp::fixtures::TableStats stats;
  EXPECT_TRUE(nlp::fixtures::WriteApproxMap(entries, seed, options, &out, &stats));
  return out.bytes();
}

TEST(ApproxMapTest, StoredStringsFindTheirValues) {
  const auto entries = Clusters(500);
  // Padding 1 writes no padding bytes at all, while 8 exercises every padded block.
  for (int padding : {1, 8}) {
    const std::string bytes = Build(entries, 77, padding, nlp::fixtures::TableKind::kBloomier2);
    AlignedBuffer buffer(bytes);
    uint64_t loaded = 0;
    auto map = ApproxMap::CreateFromMemory(buffer.data(), buffer.size(), &loaded, padding);
    ASSERT_NE(map, nullptr);
    // The whole buffer is consumed, so nothing trails the seed.
    EXPECT_EQ(loaded, bytes.size());
    EXPECT_EQ(map->value_table().num_values(), 7u);
    for (const auto& [key, value] : entries) {
      // 100 lies outside -3..3, so an unchanged value proves that a miss left it alone.
      long long found = 100;
      ASSERT_TRUE(map->Find(key, &found)) << key;
      EXPECT_EQ(found, value);
    }
    // 20000 probes × 7 / 8192 is about 17 expected false hits, under the bound of 40.
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
      long long found = 100;
      if (map->Find(absl::StrCat("absent", i), &found)) {
        ++hits;
        EXPECT_GE(found, -3);
        EXPECT_LE(found, 3);
      } else {
        EXPECT_EQ(found, 100);
      }
    }
    // 10 fingerprint bits over 3 code bits: 7 / 8192 of absent keys.
    EXPECT_LT(hits, 40);
  }
}

TEST(ApproxMapTest, SeedChangesTheKeys) {
  const auto entries = Clusters(50);
  const std::string bytes = Build(entries, 1, 8, nlp::fixtures::TableKind::kTest);
  std::string other_seed = bytes;
  other_seed[other_seed.size() - 8] ^= 1;  // the seed is the last word
  AlignedBuffer buffer(other_seed);
  uint64_t loaded = 0;
  auto map = ApproxMap::CreateFromMemory(buffer.data(), buffer.size(), &loaded, 8);
  ASSERT_NE(map, nullptr);
  long long value;
  // Flipping one seed bit changes every key hash, so the exact table no longer finds the stored
  // word.
  EXPECT_FALSE(map->Find("word1", &value));
}

TEST(ApproxMapTest, RejectsMalformedBlocks) {
  uint64_t loaded = 0;
  // A wrong file code: only its 8 bytes are consumed before the load fails.
  const std::string not_container = "APPROX01" + std::string(40, '\0');
  AlignedBuffer buffer(not_container);
  for (int padding : {1, 8}) {
    EXPECT_EQ(ApproxMap::CreateFromMemory(buffer.data(), buffer.size(), &loaded, padding),
              nullptr);
    EXPECT_EQ(loaded, 8u);
  }
  // Maximum approximation factor below 1.
  nlp::fixtures::SegmentWriter out(8);
  out.Bytes("APPROX00");
  ApproxParams params;
  params.set_max_approximation_factor(0.5);
  const std::string serialized = params.SerializeAsString();
  out.U32(serialized.size());
  out.Bytes(serialized);
  // The 4-byte length and the message are padded as one block.
  out.Pad(4 + serialized.size());
  AlignedBuffer invalid(out.bytes());
  EXPECT_EQ(ApproxMap::CreateFromMemory(invalid.data(), invalid.size(), &loaded, 8),
            nullptr);
  // Every truncation of a good map fails cleanly.
  const std::string good = Build(Clusters(20), 5, 8, nlp::fixtures::TableKind::kBloomier4);
  // Every size below 128 is tried, then about 50 evenly spaced cuts.
  const size_t step = good.size() / 50 + 1;
  for (size_t size = 0; size < good.size(); size += (size < 128 ? 1 : step)) {
    AlignedBuffer cut(good.substr(0, size));
    EXPECT_EQ(ApproxMap::CreateFromMemory(cut.data(), size, &loaded, 8), nullptr) << size;
  }
  // padding_factor 0 trips the CHECK before anything is read.
  EXPECT_DEATH(ApproxMap::CreateFromMemory(buffer.data(), buffer.size(), &loaded, 0),
               "padding_factor > 0");
}

TEST(ApproxMapTest, ImplicitValueTableCodesBeyondItsRangeMiss) {
  // Implicit table 0 .. 99; an exact table hit with code 100 is no value.
  nlp::fixtures::SegmentWriter out(8);
  out.Bytes("APPROX00");
  out.U32(0);  // empty parameters message
  out.Pad(4);
  out.I32(2);
  out.U64(100);
  out.U64(0);
  // 4 + 8 + 8 = 20 bytes of value table, padded as one block.
  out.Pad(20);
  const uint64_t seed = 3;
  nlp::fixtures::TableOptions options;
  options.kind = nlp::fixtures::TableKind::kTest;
  nlp::fixtures::TableStats stats;
  ASSERT_TRUE(nlp::fixtures::WriteTableSet({{Hash64StringWithSeed("in", seed), 42},
                                         {Hash64StringWithSeed("out", seed), 100}},
                                        100, options, &out, &stats));
  out.U64(seed);
  AlignedBuffer buffer(out.bytes());
  uint64_t loaded = 0;
  auto map = ApproxMap::CreateFromMemory(buffer.data(), buffer.size(), &loaded, 8);
  ASSERT_NE(map, nullptr);
  long long value = -1;
  ASSERT_TRUE(map->Find("in", &value));
  EXPECT_EQ(value, 42);
  // Code 100 lies past the implicit table's 0..99, so the hit decodes to nothing and value keeps
  // 42.
  EXPECT_FALSE(map->Find("out", &value));
  EXPECT_EQ(value, 42);
}

}  // namespace
}  // namespace nlp
