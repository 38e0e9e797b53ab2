// Probe: the phrase options parser and both engine factories are registered
// inside the JNI library.
#include <string>

#include "translate/native/testing/registration_probe.h"
#include "translating/native_app/dictionary/translation_engines.h"

namespace {

bool EnginesRegistered(std::string* error) {
  const auto engines = translating::native_app::mergeddict::RegisteredTranslationEngines();
  if (!engines.phrase_options_parser) *error += "phrase_options_parser ";
  if (!engines.phrase_decoder) *error += "phrase_decoder ";
  if (!engines.nmt_decoder) *error += "nmt_decoder ";
  if (error->empty()) return true;
  *error = "translation engines not registered: " + *error;
  return false;
}

}  // namespace

LV_REGISTRATION_PROBE(translation_engines, EnginesRegistered);
