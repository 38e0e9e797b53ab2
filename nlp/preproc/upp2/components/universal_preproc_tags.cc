// UniversalPreprocTags ("tags"): cuts the last markup-like tag (<b>, </x-y>)
// out of a token and fixes it; the pieces before it are examined again.
// UniversalPreprocIdentity ("identity"): never splits anything.
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "nlp/preproc/upp2/components/component_patterns.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

class UniversalPreprocTags : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    // The greedy leading (.*) makes the last tag of the token the one matched: "a<b>c</b>d"
    // becomes "a<b>c </b> d".
    tag_re_ = CompilePattern(R"((.*)(\</?[A-Za-z0-9_\-]+\>)(.*))");
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    // The pattern runs only when the token has a '<' and also a '>' after its first byte.
    const size_t close = text.find('>', 1);
    if (text.find('<') == std::string::npos || close == std::string::npos) return;
    std::string s = text;
    if (!RE2::Replace(&s, *tag_re_, R"(\1 \2 \3)")) return;
    AppendSpaceSplitTokens(s, new_tokens);
    if (new_tokens->empty()) return;
    // One piece means the token was only the tag, as in "<b>", which is rewritten to " <b> ".
    // Otherwise a first piece in angle brackets is the tag with nothing before it, as in
    // "<b>word". In any other case the tag is the second piece, as in "x</b>".
    if (new_tokens->size() == 1) {
      new_tokens->front().is_fixed = true;
    } else if (absl::StartsWith(new_tokens->front().text, "<") &&
               absl::EndsWith(new_tokens->front().text, ">")) {
      new_tokens->front().is_fixed = true;
    } else {
      (*new_tokens)[1].is_fixed = true;
    }
  }

 private:
  std::unique_ptr<RE2> tag_re_;
};

class UniversalPreprocIdentity : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {}
  // Nothing is emitted, so new_tokens stays as it was passed in.
  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {}
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocTags)
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocIdentity)

}  // namespace universal_preprocessor
}  // namespace nlp
