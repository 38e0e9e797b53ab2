// Probe: the word-piece preprocessing component, registered from a static
// initialiser, is registered inside the JNI library.
#include <algorithm>
#include <string>
#include <vector>

#include "nlp/common/public/nlp_component_registrar.h"
#include "translate/native/testing/registration_probe.h"

namespace {

bool WordpieceComponentRegistered(std::string* error) {
  // Listing (unlike the look-up) does not end the process on an empty
  // registry, so a missing registration is reported, not fatal.
  std::vector<std::string> keys;
  nlp::ListRegisteredNLPComponents("nlp::PreprocComponent", &keys);
  if (std::find(keys.begin(), keys.end(), "nlp::PreprocComponent::PreprocWordPieceModelMobile") ==
      keys.end()) {
    *error = "nlp::PreprocComponent::PreprocWordPieceModelMobile not registered";
    return false;
  }
  return true;
}

}  // namespace

LV_REGISTRATION_PROBE(wordpiece_component, WordpieceComponentRegistered);
