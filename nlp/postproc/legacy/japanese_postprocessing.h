// JapanesePostProcessor: the CJK post-processor with the Japanese
// punctuation map and no blank at script changes.
// Registered component: nlp::JapanesePostprocessor.
#ifndef NLP_POSTPROC_LEGACY_JAPANESE_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_JAPANESE_POSTPROCESSING_H_

#include "nlp/postproc/legacy/cjk_postprocessing.h"
#include "nlp/postproc/legacy/language_postproc_component.h"

namespace nlp {
namespace legacy_postproc {

class JapanesePostProcessor : public CJKPostProcessor {
 public:
  explicit JapanesePostProcessor(int lang);
};

}  // namespace legacy_postproc

class JapanesePostprocessor
    : public LanguagePostprocComponent<legacy_postproc::JapanesePostProcessor> {};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_JAPANESE_POSTPROCESSING_H_
