// Probe: the preprocessing components of this folder are registered inside
// the JNI library.
#include <string>

#include "nlp/common/public/nlp_component_registrar.h"
#include "translate/native/testing/registration_probe.h"

namespace {

bool PreprocComponentsRegistered(std::string* error) {
  bool ok = true;
  for (const char* type :
       {"PreprocAddPeriod", "PreprocB2A", "PreprocLowercaser", "PreprocDecompounder",
        "PreprocUniversalPreprocessing"}) {
    if (!nlp::IsNLPComponentRegistered("nlp::PreprocComponent", type)) {
      *error += std::string(error->empty() ? "" : ", ") + "nlp::PreprocComponent::" + type;
      ok = false;
    }
  }
  return ok;
}

}  // namespace

LV_REGISTRATION_PROBE(preproc_components, PreprocComponentsRegistered);
