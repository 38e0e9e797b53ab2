// Fuzz target: any text through PreprocUniversalPreprocessing. Byte 0 holds
// the flags (bit 0: offline todo instead of the default one, bit 1: skip
// pre-normalisation, bit 2: ignore rift groups, bit 3: skip
// post-normalisation), byte 1 the language; the rest is the text. Every
// word of the text gets its own rift group, so translation markup goes
// through the full bookkeeping. The component's own consistency checks
// are the oracle: any abort is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/internal/preproc_universal_preprocessing.h"
#include "nlp/preproc/internal/preproc_utilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static nlp::PreprocUniversalPreprocessing* const by_default = [] {
    auto* upp = new nlp::PreprocUniversalPreprocessing;
    upp->Init("");
    return upp;
  }();
  static nlp::PreprocUniversalPreprocessing* const offline = [] {
    auto* upp = new nlp::PreprocUniversalPreprocessing;
    upp->Init("use_offline_settings=true");
    return upp;
  }();
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  ExtendedPreprocOptions options(data[1] % 183);
  options.pre_normalize = (flags & 2) == 0;
  options.ignore_rift_groups = (flags & 4) != 0;
  options.post_normalize = (flags & 8) == 0;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  std::vector<nlp::Segment> segments;
  PreprocUtilities::TextToSegments(text, &segments, false);
  std::vector<std::unique_ptr<PreprocSegment>> owned;
  for (nlp::Segment& segment : segments) {
    owned.push_back(std::make_unique<PreprocSegment>(new nlp::Segment));
    owned.back()->segment()->Swap(&segment);
    for (int32_t i = 0; i < owned.back()->NumTokens(); ++i) {
      owned.back()->GetOrAddTokenAnnotation(i, nlp::RIFT_GROUP)->add_labels()->set_value(i);
    }
  }
  ((flags & 1) != 0 ? offline : by_default)->Tokenize(options, &owned);
  return 0;
}
