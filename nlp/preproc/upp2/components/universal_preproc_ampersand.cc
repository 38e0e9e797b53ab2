// UniversalPreprocAmpersand ("ampersand"): a token of one or two capitals,
// "&" and one or two capitals (AT&T) becomes one fixed token, so that no
// later component splits it.
#include <string>
#include <vector>

#include "base/logging.h"
#include "nlp/preproc/upp2/components/component_patterns.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

class UniversalPreprocAmpersand : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    ampersand_re_ = CompilePattern(R"(([A-Z]){1,2}\&([A-Z]){1,2})");
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    if (text.find('&') == std::string::npos) return;
    if (RE2::FullMatch(text, *ampersand_re_)) {
      new_tokens->emplace_back(text);
      new_tokens->back().is_fixed = true;
      return;
    }
    VLOG(1) << "No match for " << GetShortName() << ": " << TextForLog(text);
  }

 private:
  std::unique_ptr<RE2> ampersand_re_;
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocAmpersand)

}  // namespace universal_preprocessor
}  // namespace nlp
