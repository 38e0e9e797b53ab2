/*
 * Builds a model from an n-gram list into a byte segment, keeps the segment in an aligned buffer
 * and loads the model over it. Returns null on any failure.
 */
#include "nlp/morva/mobile/testing/lm_fixtures.h"

#include <vector>

#include "nlp/prodlm/testing/lm_builder.h"

namespace morva_mt::fixtures {

TestLm::TestLm(const std::string& segment) : buffer(segment) {
  uint64_t consumed = 0;
  // buffer is declared before lm, so it is built first and destroyed last, outliving the model
  // that reads from it.
  lm = std::make_unique<ApproxMapLM>(buffer.data(), buffer.size(), 8, &loaded, &consumed);
}

std::unique_ptr<TestLm> BuildLm(const std::string& list) {
  std::vector<nlp::fixtures::NgramEntry> entries;
  std::string error;
  if (!nlp::fixtures::ParseNgramList(list, &entries, &error)) return nullptr;
  nlp::fixtures::LmBuildOptions options;
  options.quantizer_bits = 16;
  std::string segment;
  nlp::fixtures::LmBuildReport report;
  if (!nlp::fixtures::BuildFromWords(entries, options, &segment, &report)) return nullptr;
  auto model = std::make_unique<TestLm>(segment);
  if (!model->loaded) return nullptr;
  return model;
}

std::string PointerBytes(const ApproxMapLM* lm) {
  // Copies the bytes of the pointer itself, not the bytes of the model.
  return std::string(reinterpret_cast<const char*>(&lm), sizeof(lm));
}

}  // namespace morva_mt::fixtures
