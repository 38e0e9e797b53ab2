// KoreanPostProcessor: decides, token by token, whether a blank goes before
// each token of a Korean translation: particles and endings (a compiled-in
// list) attach to the word before them, closing punctuation attaches left,
// opening brackets right, the token after a quote attaches to it (straight
// quotes pair up by counters that run over the whole text), a single hyphen
// attaches on both sides and a double hyphen becomes a spaced "-". No other
// step of the base pipeline runs.
// Registered component: nlp::KoreanPostprocessor.
#ifndef NLP_POSTPROC_LEGACY_KOREAN_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_KOREAN_POSTPROCESSING_H_

#include <set>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/postproc/legacy/language_postproc_component.h"
#include "nlp/postproc/legacy/postprocessing.h"

namespace nlp {
namespace legacy_postproc {

// The compiled-in endings list: one entry per line, a newline first and last.
absl::string_view KoreanEndingsText();

class KoreanPostProcessor : public BasePostProcessor {
 public:
  explicit KoreanPostProcessor(int lang);

  // SetSpace only; returns true.
  bool PostProcess(int language, absl::string_view source_sentence, bool skip_capitalization,
                   bool title_case, PreprocText* text) override;
  void SetSpaceInUnit(PreprocTextUnit* unit, int* apostrophes, int* quotes) override;

  bool IsEnding(const std::string& s) const { return endings_.count(s) != 0; }

 private:
  std::set<std::string> endings_;
};

}  // namespace legacy_postproc

class KoreanPostprocessor
    : public LanguagePostprocComponent<legacy_postproc::KoreanPostProcessor> {};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_KOREAN_POSTPROCESSING_H_
