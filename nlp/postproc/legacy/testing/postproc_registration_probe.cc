// Probe: every post-processing component type that the selector creates,
// and the Polynesian one, is registered inside the JNI library.
#include <string>

#include "nlp/common/public/nlp_component_registrar.h"
#include "translate/native/testing/registration_probe.h"

namespace {

bool PostprocComponentsRegistered(std::string* error) {
  bool ok = true;
  for (const char* type :
       {"LatinPostprocessor", "ArabicPostprocessor", "ChinesePostprocessor",
        "DandaPostprocessor", "JapanesePostprocessor", "KazakhPostprocessor",
        "KoreanPostprocessor", "PolynesianPostprocessor", "ThaiPostprocessor"}) {
    if (!nlp::IsNLPComponentRegistered("nlp::PostprocComponent", type)) {
      error->append(error->empty() ? "not registered:" : "").append(" ").append(type);
      ok = false;
    }
  }
  return ok;
}

}  // namespace

LV_REGISTRATION_PROBE(postproc_components, PostprocComponentsRegistered);
