// A test-only "PreprocUniversalPreprocessing": every instance (upp,
// upp_noseg, upp_charseg) splits a final '.', ',', '!' or '?' off each
// token and accepts any options. Lets state tests build the pipeline spec
// without the real tokenizer; never link it beside the real component.
#include <string>
#include <vector>

#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/internal/preproc_segment.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

class FakeUniversalPreprocessing : public nlp::PreprocComponent {
 public:
  void Init(const std::string& options) override {}
  void Tokenize(const ExtendedPreprocOptions&,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override {
    for (auto& segment : *segments) {
      std::vector<std::vector<std::string>> lists;
      for (int i = 0; i < segment->NumTokens(); ++i) {
        std::string text = segment->GetToken(i)->text();
        std::vector<std::string> parts;
        if (text.size() > 1 && std::string(".,!?").find(text.back()) != std::string::npos) {
          parts = {text.substr(0, text.size() - 1), text.substr(text.size() - 1)};
        } else {
          parts = {text};
        }
        lists.push_back(parts);
      }
      segment->SplitTokens(lists);
    }
  }
};

const bool kRegistered = [] {
  nlp::RegisterNLPComponent("nlp::PreprocComponent", "PreprocUniversalPreprocessing",
                            []() -> RegistrableNLPComponent* {
                              return new FakeUniversalPreprocessing;
                            });
  return true;
}();

}  // namespace
}  // namespace translating::native_app::mergeddict::fixtures
