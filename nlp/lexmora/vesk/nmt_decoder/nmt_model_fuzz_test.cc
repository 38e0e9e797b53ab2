// Runs the fuzz entry point over writer-made inputs and many fixed-seed
// mutations of them (byte changes, cuts, insertions), so the sanitizer
// build checks the validator and the network on broken bytes.
#include <random>
#include <string>

#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/nmt_seed_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace morva_nmt {
namespace {

void RunInput(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(NmtModelFuzzTest, SeedsAndMutationsRunCleanly) {
  std::mt19937 rng(2024);
  for (const auto& [name, seed] : fixtures::NmtFuzzSeeds()) {
    RunInput(seed);
    for (int i = 0; i < 40; ++i) {
      std::string bytes = seed;
      const int edits = 1 + static_cast<int>(rng() % 3);
      for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = rng() % bytes.size();
        switch (rng() % 4) {
          case 0:
            bytes[at] = static_cast<char>(rng());
            break;
          case 1:
            bytes[at] ^= static_cast<char>(1 << (rng() % 8));
            break;
          case 2:
            bytes.resize(at);
            break;
          default:
            bytes.insert(at, 1 + rng() % 4, static_cast<char>(rng()));
        }
      }
      RunInput(bytes);
    }
  }
  RunInput("");
  RunInput(std::string(3, '\xff'));
}

}  // namespace
}  // namespace morva_nmt
