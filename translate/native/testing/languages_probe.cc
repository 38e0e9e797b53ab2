// Probe: the phrase toolkit's language table, which a static initialiser
// fills at load, answers inside the JNI library.
#include <string>

#include "nlp/morva/nlp/languages.h"
#include "translate/native/testing/registration_probe.h"

namespace {

bool LanguagesBuilt(std::string* error) {
  morva_nlp::Language language;
  if (!morva_nlp::Languages::LanguageFromCode("de", &language)) {
    *error = "language table not built: \"de\" not found";
    return false;
  }
  return true;
}

}  // namespace

LV_REGISTRATION_PROBE(languages, LanguagesBuilt);
