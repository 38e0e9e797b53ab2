// UniversalPreprocUPP1HyphenSplitter ("upp1_hyphen_splitter"): every run of
// hyphens inside a token becomes a token of its own, except a run at either
// end of the token or between two ASCII digits (10-20 stays whole).
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

class UniversalPreprocUPP1HyphenSplitter : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {}

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    // Tokens with no hyphen, or made only of hyphens, are left whole.
    if (text.find('-') == std::string::npos || text.find_first_not_of('-') == std::string::npos) {
      return;
    }
    std::string s;
    s.reserve(text.size() + 8);
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] != '-') {
        s.push_back(text[i++]);
        continue;
      }
      // end is one past the run of hyphens that starts at i, or the token's end.
      size_t end = text.find_first_not_of('-', i);
      if (end == std::string::npos) end = text.size();
      const absl::string_view run(text.data() + i, end - i);
      // The bounds test keeps text[i - 1] and text[end] inside the string before the digit checks
      // read them.
      const bool between_digits = i > 0 && end < text.size() &&
                                  absl::ascii_isdigit(static_cast<unsigned char>(text[i - 1])) &&
                                  absl::ascii_isdigit(static_cast<unsigned char>(text[end]));
      // Runs at the start, at the end or between two ASCII digits are copied unchanged; any other
      // run gets blanks on both sides. Example: "-a--b-" becomes "-a -- b-", and "10-20" stays as
      // it is.
      if (i == 0 || end == text.size() || between_digits) {
        s.append(run.data(), run.size());
      } else {
        s.push_back(' ');
        s.append(run.data(), run.size());
        s.push_back(' ');
      }
      i = end;
    }
    // A blank appears only when some run was padded, so an unchanged token like "10-20" reaches
    // the log line and emits nothing.
    if (s.find(' ') != std::string::npos) {
      AppendSpaceSplitTokens(s, new_tokens);
      return;
    }
    VLOG(1) << "No match for hyphens: " << TextForLog(text);
  }
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocUPP1HyphenSplitter)

}  // namespace universal_preprocessor
}  // namespace nlp
