// ChinesePostProcessor: the CJK post-processor with the Chinese punctuation
// map, no blank at script changes, no blanks around quote tokens, and
// straight double quotes turned into curly ones (alternating per unit).
// Registered component: nlp::ChinesePostprocessor.
#ifndef NLP_POSTPROC_LEGACY_CHINESE_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_CHINESE_POSTPROCESSING_H_

#include "nlp/postproc/legacy/cjk_postprocessing.h"
#include "nlp/postproc/legacy/language_postproc_component.h"

namespace nlp {
namespace legacy_postproc {

class ChinesePostProcessor : public CJKPostProcessor {
 public:
  explicit ChinesePostProcessor(int lang);

  bool SpaceBeforeQuote(int count) override { return false; }
  bool SpaceAfterQuote(int count) override { return false; }
  bool Finish(PreprocText* text) override;
};

}  // namespace legacy_postproc

class ChinesePostprocessor
    : public LanguagePostprocComponent<legacy_postproc::ChinesePostProcessor> {};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_CHINESE_POSTPROCESSING_H_
