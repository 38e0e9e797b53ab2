/*
 * Builds the Latin post-processor and installs the danda punctuation map for every language except
 * MARATHI.
 */
#include "nlp/postproc/legacy/danda_postprocessing.h"

#include "i18n/languages/language_enum.h"

namespace nlp {
namespace legacy_postproc {

DandaPostProcessor::DandaPostProcessor(int lang) : LatinPostProcessor(lang) {
  if (lang != i18n::languages::MARATHI) unicode_mapping_ = &DandaPunctuationMap();
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(DandaPostprocessor);

}  // namespace nlp
