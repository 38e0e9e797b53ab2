// Probe: the word-piece preprocessing component, registered from a static
// initialiser, is creatable by name inside the JNI library.
#include <string>

#include "nlp/common/public/nlp_component_registrar.h"
#include "translate/native/testing/registration_probe.h"

namespace {

bool WordpieceComponentRegistered(std::string* error) {
  if (!nlp::IsNLPComponentRegistered("nlp::PreprocComponent", "PreprocWordPieceModelMobile")) {
    *error = "nlp::PreprocComponent::PreprocWordPieceModelMobile not registered";
    return false;
  }
  return true;
}

}  // namespace

LV_REGISTRATION_PROBE(wordpiece_component, WordpieceComponentRegistered);
