// Runs the fuzz entry point over random bytes and mutations of builder-made
// models of every table kind; the run must stay ASan/UBSan clean.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "gtest/gtest.h"
#include "nlp/prodlm/internal/offline_lm_fuzzer.h"
#include "nlp/prodlm/testing/lm_builder.h"

namespace {

std::string Model(nlp::fixtures::TableKind kind, int padding) {
  std::vector<nlp::fixtures::IdNgram> ngrams;
  for (uint32_t a = 5; a < 15; ++a) {
    ngrams.push_back({{a}, static_cast<float>(a)});
    ngrams.push_back({{a, a + 1}, 1.0f});
    ngrams.push_back({{a, a + 1, a + 2}, 0.5f});
  }
  nlp::fixtures::LmBuildOptions options;
  options.padding_factor = padding;
  options.map.tables.kind = kind;
  options.map.tables.tables_per_set = 2;
  std::string segment;
  nlp::fixtures::LmBuildReport report;
  EXPECT_TRUE(nlp::fixtures::BuildFromIds(ngrams, options, &segment, &report));
  return std::string(1, padding == 1 ? '\1' : '\0') + segment;
}

void FuzzOne(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Inputs that once misbehaved; each is also a seed of the fuzz target.
TEST(OfflineLmFuzzTest, Regressions) {
  const char* source = getenv("LV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // A structured map in which some lengths have neither table set nor value
  // table:
  // look-ups with n at or below min_len used to decode through a null table.
  std::ifstream in(std::string(source) +
                       "/nlp/prodlm/internal/testdata/structured_map_missing_value_table.bin",
                   std::ios::binary);
  ASSERT_TRUE(in);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1u);
  FuzzOne(bytes);
}

TEST(OfflineLmFuzzTest, RandomBytes) {
  std::mt19937_64 rng(1);
  for (int i = 0; i < 200; ++i) {
    std::string input(rng() % 300, '\0');
    for (char& c : input) c = static_cast<char>(rng());
    if (input.size() > 9) input.replace(1, 8, "SANDOM00");
    FuzzOne(input);
  }
}

TEST(OfflineLmFuzzTest, MutatedModels) {
  std::mt19937_64 rng(2);
  for (auto kind : {nlp::fixtures::TableKind::kBloomier1, nlp::fixtures::TableKind::kBloomier2,
                    nlp::fixtures::TableKind::kBloomier3, nlp::fixtures::TableKind::kBloomier4,
                    nlp::fixtures::TableKind::kUnary, nlp::fixtures::TableKind::kTest}) {
    for (int padding : {1, 8}) {
      const std::string model = Model(kind, padding);
      FuzzOne(model);
      for (int i = 0; i < 40; ++i) {
        std::string mutated = model;
        const int edits = 1 + rng() % 3;
        for (int e = 0; e < edits; ++e) {
          // Header fields sit in the first few hundred bytes: favour them.
          const size_t limit = rng() % 2 ? std::min<size_t>(mutated.size(), 400) : mutated.size();
          const size_t at = 1 + rng() % (limit - 1);
          switch (rng() % 4) {
            case 0: mutated[at] ^= static_cast<char>(1 << (rng() % 8)); break;
            case 1: mutated[at] = '\xff'; break;
            case 2: mutated[at] = '\0'; break;
            default: mutated.resize(at); break;
          }
        }
        FuzzOne(mutated);
      }
    }
  }
}

}  // namespace
