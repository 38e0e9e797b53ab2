// UniversalPreprocDates ("dates"): the numbers of Chinese and Japanese
// dates are cut from 年 (year), 月 (month) and 日 (day); the first of four
// patterns that matches decides.
#include <string>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "nlp/preproc/upp2/components/component_patterns.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

class UniversalPreprocDates : public UniversalPreprocComponent {
 public:
  // RE2's \d and \D are ASCII-only, so only ASCII digit runs are cut out.
  void Init(const std::string& options) override {
    year_han_re_ = CompilePattern(R"((^\d+)(年\p{Han}+.*))");
    year_only_re_ = CompilePattern(R"((\D?)(\d{4})(年[^\p{Han}]*$))");
    month_re_ = CompilePattern(R"((\D+)(\d{1,2})(月[^\p{Han}]*$))");
    day_range_re_ = CompilePattern(R"((\D?)(\d{1,2}[\-〜]\d{1,2})(日))");
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    // Each pattern needs an ASCII digit, so tokens without one are skipped.
    if (!HasAsciiDigit(text)) return;
    // Order decides: a year followed by more Han text comes first, then a year ending the token,
    // then a month, then a day range.
    const std::pair<const RE2*, const char*> rules[] = {
        {year_han_re_.get(), R"(\1 \2)"},
        {year_only_re_.get(), R"(\1 \2 \3)"},
        {month_re_.get(), R"(\1 \2 \3)"},
        {day_range_re_.get(), R"(\1 \2 \3)"},
    };
    std::string s = text;
    for (const auto& [re, rewrite] : rules) {
      // Replace rewrites only the leftmost match. For example, "2019年" fails the first rule (no
      // Han after 年) and becomes "2019 年" under the second.
      if (RE2::Replace(&s, *re, rewrite)) {
        AppendSpaceSplitTokens(s, new_tokens);
        // A rewrite that leaves a single unfixed piece yields no result at all.
        DropLoneUnfixedPiece(new_tokens);
        return;
      }
    }
    VLOG(1) << "No match for " << GetShortName() << ": " << TextForLog(text);
  }

 private:
  std::unique_ptr<RE2> year_han_re_;
  std::unique_ptr<RE2> year_only_re_;
  std::unique_ptr<RE2> month_re_;
  std::unique_ptr<RE2> day_range_re_;
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocDates)

}  // namespace universal_preprocessor
}  // namespace nlp
