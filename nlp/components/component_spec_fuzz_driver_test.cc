// Drives the fuzz entry point with generated spec lists: fragments of the
// grammar (separators, quotes, raw-value markers with good and bad
// lengths) glued together at random, plus random bytes.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string RandomSpecList(std::mt19937* rng) {
  static const std::vector<std::string> fragments = {
      ",", ":", "=", "/", "\"", "\"\"", "=#BINDATA#", "#BINDATA#", "0", "1", "3", "-1",
      "+2", " 4", "99999999999", "4294967295", "iteration=", "itinerary=", "is_sequential=",
      "jobname=", "T", "PreprocB2A", "/b2a", "k", "v", std::string(1, '\0'), "\xff", "a:b"};
  std::uniform_int_distribution<int> count(0, 24);
  std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  const int n = count(*rng);
  for (int i = 0; i < n; ++i) {
    if (byte(*rng) < 16) {
      text.push_back(static_cast<char>(byte(*rng)));
    } else {
      text += fragments[pick(*rng)];
    }
  }
  return text;
}

TEST(ComponentSpecFuzzTest, GeneratedSpecListsNeverCrash) {
  std::mt19937 rng(20261214);
  for (int i = 0; i < 30000; ++i) {
    const std::string input = RandomSpecList(&rng);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

}  // namespace
