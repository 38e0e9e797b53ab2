/*
 * Checks that tables from gtl::PresizedHashTable keep their slot count while they are filled with
 * the number of entries they were sized for. One test uses a set of integers over many sizes, the
 * other a map keyed by string views.
 */
#include "util/gtl/presized_hash_table.h"

#include <cstdint>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace {

// Filling a presized table keeps its slots: every small size, and the sizes
// around the points where Abseil's capacities (2^k - 1, filled to 7/8) step.
TEST(PresizedHashTableTest, FillingDoesNotGrow) {
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 200; ++n) sizes.push_back(n);
  // Capacities run 255, 511, 1023 and on to 16383. For each, the sizes two either side of its fill
  // limit are tested; for example 255 - 255/8 = 224 gives sizes 222 to 226.
  for (size_t capacity = 255; capacity < 20000; capacity = capacity * 2 + 1) {
    const size_t full = capacity - capacity / 8;
    for (size_t n = full - 2; n <= full + 2; ++n) sizes.push_back(n);
  }
  for (size_t n : sizes) {
    auto table = gtl::PresizedHashTable<absl::flat_hash_set<uint64_t>>(n);
    const size_t slots = table.bucket_count();
    // The multiplier is odd, so distinct i give distinct keys modulo 2^64 and every insertion adds
    // a new entry.
    for (uint64_t i = 0; i < n; ++i) table.insert(i * 0x9E3779B97F4A7C15ull);
    ASSERT_EQ(table.bucket_count(), slots) << n << " entries";
  }
}

TEST(PresizedHashTableTest, MapOfViews) {
  static const char* const kKeys[] = {"a", "b", "c"};
  auto table = gtl::PresizedHashTable<absl::flat_hash_map<absl::string_view, int>>(3);
  const size_t slots = table.bucket_count();
  for (int i = 0; i < 3; ++i) table.emplace(kKeys[i], i);
  EXPECT_EQ(table.bucket_count(), slots);
  EXPECT_EQ(table.at("c"), 2);
}

}  // namespace
