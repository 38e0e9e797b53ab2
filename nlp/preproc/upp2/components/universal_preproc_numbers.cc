// UniversalPreprocNumbers ("num"): a number glued to letters of a script
// other than Latin, Cyrillic and Greek (Arabic, Thai, Devanagari, ...) is cut
// from them. Only the first such number of the token is separated; the
// pieces are examined again.
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/components/component_patterns.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

constexpr char kScripts[] =
    R"(\p{Arabic}\p{Armenian}\p{Georgian}\p{Hebrew}\p{Bengali}\p{Tamil}\p{Telugu})"
    R"(\p{Kannada}\p{Gujarati}\p{Malayalam}\p{Gurmukhi}\p{Devanagari}\p{Sinhala}\p{Khmer})"
    R"(\p{Thai}\p{Tibetan}\p{Oriya}\p{Myanmar}\p{Lao}\p{Ethiopic}\p{Cherokee})"
    R"(\p{Canadian_Aboriginal})";

class UniversalPreprocNumbers : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    number_split_re_ = CompilePattern(absl::StrCat(
        "([", kScripts, "\\s])", R"(([\+\-]?\.?\d+([,\.]\d+)*\+?))", "([", kScripts, "\\s])"));
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    if (!HasAsciiDigit(text)) return;
    std::string s = absl::StrCat(" ", text, " ");
    if (RE2::Replace(&s, *number_split_re_, R"(\1 \2 \4)")) {
      AppendSpaceSplitTokens(s, new_tokens);
      DropLoneUnfixedPiece(new_tokens);
      return;
    }
    VLOG(1) << "No match for " << GetShortName() << ": " << TextForLog(text);
  }

 private:
  std::unique_ptr<RE2> number_split_re_;
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocNumbers)

}  // namespace universal_preprocessor
}  // namespace nlp
