// UniversalPreprocContractions ("contractions", and "contractions_light"
// with skip_contraction_list=true): a token listed in the built-in
// contraction list is split where its split form has the blank (both pieces
// fixed, e.g. don't -> do n't); otherwise a leading d'/l' clitic and a
// trailing 's are cut off (each fixed). The only option is
// skip_contraction_list (bool); others end the process (compiled-in specs).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"
#include "nlp/morva/nlp/languages.h"
#include "absl/strings/numbers.h"
#include "nlp/preproc/upp2/check_text.h"
#include "nlp/preproc/upp2/components/component_patterns.h"
#include "nlp/preproc/upp2/components/contraction_list.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Both pieces of a listed contraction and each cut-off clitic are fixed, while a remaining stem
// such as "homme" or "John" stays unfixed.
class UniversalPreprocContractions : public UniversalPreprocComponent {
 public:
  // Options are key=value pairs. Any key other than skip_contraction_list, or a value SimpleAtob
  // cannot parse, is fatal, and a repeated key keeps its last value.
  void Init(const std::string& options) override {
    bool skip_contraction_list = false;
    ComponentOptionPairs pairs;
    ParseComponentOptions(options, &pairs);
    for (const auto& [key, value] : pairs) {
      CHECK(key == "skip_contraction_list") << "unknown argument: '" << key << "'";
      CHECK_WITH_TEXT(absl::SimpleAtob(value, &skip_contraction_list),
                      "strings::safe_strtob(value, &skip_contraction_list)")
          << "Could not parse bool '" << value << "'";
    }
    // Both patterns need a blank on the clitic's outer side, which Process supplies by padding the
    // text with a leading or trailing space. [^- ]+ keeps the other side non-empty and free of
    // hyphens and blanks.
    left_clitic_re_ = CompilePattern(R"(\s([dDlL]')([^- ]+))");
    right_clitic_re_ = CompilePattern(R"(([^- ]+)('[sS]\s))");
    // Clearing first makes a second Init start from an empty table.
    contractions_.clear();
    if (!skip_contraction_list) LoadList(BuiltInContractionList());
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    // The lookup is an exact, case-sensitive match on the whole token text.
    const auto found = contractions_.find(text);
    if (found != contractions_.end()) {
      // LoadList ensures the split form minus its single blank equals the key, so the blank's
      // offset in the split form is where text must break. For example, "don't" with "do n't"
      // breaks at 2.
      const size_t blank = found->second.second.find(' ');
      std::string s = text;
      s.insert(blank, " ");
      AppendSpaceSplitTokens(s, new_tokens);
      for (UniversalPreprocToken& token : *new_tokens) token.is_fixed = true;
      return;
    }
    // Both clitic patterns contain an apostrophe, so a token without one cannot match either.
    if (text.find('\'') == std::string::npos) return;
    std::string s = absl::StrCat(" ", text);
    // Replace rewrites only the first match, turning " l'homme" into " l' homme", which splits
    // into exactly two pieces.
    if (RE2::Replace(&s, *left_clitic_re_, R"(\1 \2)")) {
      AppendSpaceSplitTokens(s, new_tokens);
      CHECK_WITH_TEXT(new_tokens->size() == 2, "new_tokens->size() == 2");
      new_tokens->front().is_fixed = true;
    }
    // The right clitic is tried on the last piece of a left split, or on the whole text if there
    // was none. For example, d'X's gives d' and X's, then X's is replaced by X and 's.
    std::string s2 = absl::StrCat(new_tokens->empty() ? text : new_tokens->back().text, " ");
    if (RE2::Replace(&s2, *right_clitic_re_, R"(\1 \2)")) {
      if (!new_tokens->empty()) new_tokens->pop_back();
      AppendSpaceSplitTokens(s2, new_tokens);
      CHECK_WITH_TEXT(new_tokens->size() >= 2, "new_tokens->size() >= 2");
      new_tokens->back().is_fixed = true;
    }
  }

 private:
  // SkipEmpty on tabs makes repeated tabs count as one separator. Each row must have three fields
  // and a known language, and its split form must hold exactly one blank and equal the key once
  // that blank is removed. Keys must be unique, and any failed check is fatal.
  void LoadList(absl::string_view list) {
    for (absl::string_view line : absl::StrSplit(list, '\n', absl::SkipEmpty())) {
      if (absl::StartsWith(line, "#")) continue;
      const std::vector<std::string> fields = absl::StrSplit(line, '\t', absl::SkipEmpty());
      CHECK_WITH_TEXT(fields.size() == 3, "fields.size() == 3") << line;
      morva_nlp::Language language;
      CHECK_WITH_TEXT(morva_nlp::Languages::LanguageFromCodeOrName(fields[0], &language),
                      "morva_nlp::Languages::LanguageFromCodeOrName(fields[0], &language)")
          << fields[0];
      const std::string norm_token = absl::StrReplaceAll(fields[2], {{" ", ""}});
      CHECK_WITH_TEXT(fields[1] == norm_token, "fields[1] == norm_token")
          << fields[1] << " vs. " << norm_token;
      CHECK_WITH_TEXT(std::vector<absl::string_view>(absl::StrSplit(fields[2], ' ')).size() == 2,
                      "std::vector<absl::string_view>(StrSplit(fields[2], \" \")).size() == 2");
      CHECK_WITH_TEXT(
          contractions_.emplace(fields[1], std::make_pair(static_cast<int>(language), fields[2]))
              .second,
          "InsertIfNotPresent(m, key, data)")
          << "duplicate key: " << fields[1];
    }
  }

  std::unique_ptr<RE2> left_clitic_re_;
  std::unique_ptr<RE2> right_clitic_re_;
  // Contraction -> (language, split form).
  std::map<std::string, std::pair<int, std::string>> contractions_;
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocContractions)

}  // namespace universal_preprocessor
}  // namespace nlp
