// UniversalPreprocUnits ("units"): a clock time of one or two digits with up
// to two ":mm" groups, directly followed by am/pm (a.m., AM, P.M., ...),
// becomes two fixed pieces, the time and the marker (any letters after the
// marker stay with it).
#include <string>
#include <vector>

#include "base/logging.h"
#include "nlp/preproc/upp2/components/component_patterns.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

class UniversalPreprocUnits : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    units_re_ = CompilePattern(R"(^(\d{1,2}(:\d{2}){0,2})(a\.?m\.?|A\.?M\.?|p\.?m\.?|P\.?M\.?))");
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    if (!HasAsciiDigit(text)) return;
    std::string s = text;
    if (RE2::Replace(&s, *units_re_, R"(\1 \3)")) {
      AppendSpaceSplitTokens(s, new_tokens);
      for (UniversalPreprocToken& token : *new_tokens) token.is_fixed = true;
      return;
    }
    VLOG(1) << "No match for " << GetShortName() << ": " << TextForLog(text);
  }

 private:
  std::unique_ptr<RE2> units_re_;
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocUnits)

}  // namespace universal_preprocessor
}  // namespace nlp
