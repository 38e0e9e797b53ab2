// Probe: the word reorderer's components and the reordering model's
// transition system and feature functions, registered from static
// initialisers, are present inside the JNI library. Depends only on the
// registries it queries.
#include <string>

#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/tovi/components/dependencies/mobile/parser-features.h"
#include "nlp/tovi/components/dependencies/mobile/parser-transitions.h"
#include "translate/native/testing/registration_probe.h"

namespace {

using nlp_tovi::mobile::ParserFeature;
using nlp_tovi::mobile::ParserIndexFeature;
using nlp_tovi::mobile::ParserTransitionSystem;

template <class Family>
void Expect(const char* name, std::string* missing) {
  if (Family::Lookup(name) == nullptr) {
    *missing += std::string(Family::registry()->name) + "/" + name + " ";
  }
}

bool WordReorderingRegistered(std::string* error) {
  std::string missing;
  if (!nlp::IsNLPComponentRegistered("nlp::PreprocComponent", "PreprocWordReorderer")) {
    missing += "nlp::PreprocComponent::PreprocWordReorderer ";
  }
  if (!nlp::IsNLPComponentRegistered("WordReordering", "MobileSortReordering")) {
    missing += "WordReordering::MobileSortReordering ";
  }
  Expect<ParserTransitionSystem>("sort", &missing);
  Expect<ParserFeature>("sort-input", &missing);
  for (const char* name : {"span-rightmost", "precedes", "follows", "has-swapped-while-sorting",
                           "hashed-word", "no-vendrit-tag", "approx-map-cluster"}) {
    Expect<ParserIndexFeature>(name, &missing);
  }
  if (!missing.empty()) {
    *error = "not registered: " + missing;
    return false;
  }
  return true;
}

}  // namespace

LV_REGISTRATION_PROBE(word_reordering, WordReorderingRegistered);
