// KazakhPostProcessor: the Latin post-processor that at the end turns
// straight double quotes into guillemets, alternating « and » per unit.
// Registered component: nlp::KazakhPostprocessor.
#ifndef NLP_POSTPROC_LEGACY_KAZAKH_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_KAZAKH_POSTPROCESSING_H_

#include "nlp/postproc/legacy/latin_postprocessing.h"

namespace nlp {
namespace legacy_postproc {

class KazakhPostProcessor : public LatinPostProcessor {
 public:
  explicit KazakhPostProcessor(int lang) : LatinPostProcessor(lang) {}

  // Visits every token (FinishToken's answer does not stop it).
  bool Finish(PreprocText* text) override;
};

}  // namespace legacy_postproc

class KazakhPostprocessor
    : public LanguagePostprocComponent<legacy_postproc::KazakhPostProcessor> {};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_KAZAKH_POSTPROCESSING_H_
