// Fuzz entry point: random bytes as the spec list of a dictionary, through
// ExtendedPreprocessor::Create and, when it is accepted, one request. With
// the test components registered, nothing may crash or read outside the
// input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/internal/extended_preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string spec_list(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::unique_ptr<ExtendedPreprocessor> preprocessor =
      ExtendedPreprocessor::Create(spec_list, "", &error);
  if (preprocessor == nullptr) return 0;
  std::vector<nlp::Segment> segments;
  preprocessor->Preprocess(ExtendedPreprocOptions(0), "up:mark", "a b\tc", &segments);
  return 0;
}
