// Option texts of the add-period, spelling, lower-casing and decompounding
// components, as a dictionary's spec list carries them. The first byte picks
// the component, the rest is its option text. Every text ValidateOptions
// accepts must pass Init (whose checks end the process) and then run on a
// small segment.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/internal/preproc_add_period.h"
#include "nlp/preproc/internal/preproc_b2a.h"
#include "nlp/preproc/internal/preproc_decompounder.h"
#include "nlp/preproc/internal/preproc_lowercaser.h"

namespace {

std::unique_ptr<nlp::PreprocComponent> NewComponent(uint8_t selector) {
  switch (selector % 4) {
    case 0:
      return std::make_unique<nlp::PreprocAddPeriod>();
    case 1:
      return std::make_unique<nlp::PreprocB2A>();
    case 2:
      return std::make_unique<nlp::PreprocLowercaser>();
    default:
      return std::make_unique<nlp::PreprocDecompounder>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string options(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<nlp::PreprocComponent> component = NewComponent(data[0]);
  std::string error;
  if (!component->ValidateOptions(options, &error)) return 0;
  component->Init(options);
  for (const int32_t language : {0, 5, 33}) {
    std::vector<std::unique_ptr<PreprocSegment>> segments;
    segments.push_back(std::make_unique<PreprocSegment>(new nlp::Segment));
    for (const char* token : {"Haust\xC3\xBCr", "COLOUR", "</s>"}) segments[0]->AddToken(token);
    if (component->GetMode() == nlp::PREPROC_ANNOTATE) {
      component->Annotate(ExtendedPreprocOptions(language), &segments);
    } else {
      component->Tokenize(ExtendedPreprocOptions(language), &segments);
    }
  }
  return 0;
}
