// DandaPostProcessor: the Latin post-processor for Indic languages that end
// sentences with the danda: a full-stop token becomes U+0964 (except for
// MARATHI, which keeps the full stop).
// Registered component: nlp::DandaPostprocessor.
#ifndef NLP_POSTPROC_LEGACY_DANDA_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_DANDA_POSTPROCESSING_H_

#include "nlp/postproc/legacy/latin_postprocessing.h"

namespace nlp {
namespace legacy_postproc {

class DandaPostProcessor : public LatinPostProcessor {
 public:
  explicit DandaPostProcessor(int lang);
};

}  // namespace legacy_postproc

class DandaPostprocessor : public LanguagePostprocComponent<legacy_postproc::DandaPostProcessor> {
};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_DANDA_POSTPROCESSING_H_
