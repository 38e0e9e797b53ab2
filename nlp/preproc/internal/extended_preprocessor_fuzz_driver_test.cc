// Drives the pipeline fuzz entry point with generated spec lists made of
// the test components' names, options and grammar fragments.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string RandomSpecList(std::mt19937* rng) {
  static const std::vector<std::string> fragments = {
      ",", ",", ":", ":", "=", "/", "\"", "PreprocFakeUpper", "PreprocFakeMark",
      "PreprocFakeOptions", "PreprocFakeArbitrary", "PreprocFakeSplit", "PreprocNothing",
      "/up", "/mark", "/o", "mark=", "model=", "mode=annotate", "mode=other", "bogus=1",
      "=#BINDATA#", "2:", "1:", "-1:", "iteration=", "x", "12"};
  std::uniform_int_distribution<int> count(0, 16);
  std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
  std::string text;
  const int n = count(*rng);
  for (int i = 0; i < n; ++i) text += fragments[pick(*rng)];
  return text;
}

TEST(ExtendedPreprocessorFuzzTest, GeneratedSpecListsNeverCrash) {
  // The refused lists log a warning each; keep standard error quiet.
  const int saved = dup(STDERR_FILENO);
  const int null_fd = open("/dev/null", O_WRONLY);
  if (getenv("LV_FUZZ_VERBOSE") == nullptr) dup2(null_fd, STDERR_FILENO);
  std::mt19937 rng(1214);
  for (int i = 0; i < 3000; ++i) {
    const std::string input = RandomSpecList(&rng);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  dup2(saved, STDERR_FILENO);
  close(null_fd);
  close(saved);
}

}  // namespace
