// Test-only language models made with the project's LM builder and loaded
// in place from an aligned copy.
#ifndef NLP_MORVA_MOBILE_TESTING_LM_FIXTURES_H_
#define NLP_MORVA_MOBILE_TESTING_LM_FIXTURES_H_

#include <memory>
#include <string>

#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"

namespace morva_mt::fixtures {

struct TestLm {
  explicit TestLm(const std::string& segment);
  nlp::fixtures::AlignedBuffer buffer;
  bool loaded = false;
  std::unique_ptr<ApproxMapLM> lm;
};

// A model of the n-grams in `list` ("w1 w2<TAB>cost" lines; "<S>" and
// "</S>" are the sentence ends), 16-bit quantized. Null when it fails.
std::unique_ptr<TestLm> BuildLm(const std::string& list);

// The model's address as the raw pointer bytes of an offline_lm_spec.
std::string PointerBytes(const ApproxMapLM* lm);

}  // namespace morva_mt::fixtures

#endif  // NLP_MORVA_MOBILE_TESTING_LM_FIXTURES_H_
