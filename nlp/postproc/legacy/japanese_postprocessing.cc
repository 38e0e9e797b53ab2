/*
 * Builds the CJK post-processor with the Japanese punctuation map and registers its component.
 */
#include "nlp/postproc/legacy/japanese_postprocessing.h"

namespace nlp {
namespace legacy_postproc {

JapanesePostProcessor::JapanesePostProcessor(int lang) : CJKPostProcessor(lang, true) {
  unicode_mapping_ = &JapanesePunctuationMap();
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(JapanesePostprocessor);

}  // namespace nlp
