// Probe: the segmentation features (sentence and parser families) and the
// universal preprocessor's segment component and segmenter names, registered from static
// initialisers, are present inside the JNI library. Depends only on the
// registries it queries.
#include <algorithm>
#include <string>
#include <vector>

#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/preproc/upp2/segmenter_interface.h"
#include "nlp/tovi/components/common/mobile/sentence-features.h"
#include "nlp/tovi/components/dependencies/mobile/parser-features.h"
#include "translate/native/testing/registration_probe.h"
#include "util/registration/registerer.h"

namespace {

using nlp_tovi::mobile::ParserIndexFeature;
using nlp_tovi::mobile::SentenceFeature;

// Checks, inside the loaded library, that static initialisers registered the char feature
// families, the universal preprocessor's segment component and four segmenter names. Expect
// appends each missing "registry/name" pair to one string, so SegmentationRegistered reports every
// gap in a single error instead of stopping at the first. The check runs through
// LV_REGISTRATION_PROBE under the name "segmentation".
template <class Family>
void Expect(const char* name, std::string* missing) {
  if (Family::Lookup(name) == nullptr) {
    *missing += std::string(Family::registry()->name) + "/" + name + " ";
  }
}

bool SegmentationRegistered(std::string* error) {
  std::string missing;
  for (const char* name : {"hashed-char", "char", "char-bigram"}) {
    Expect<SentenceFeature>(name, &missing);
  }
  for (const char* name : {"char", "char-bigram"}) Expect<ParserIndexFeature>(name, &missing);
  // Components are listed under their group with the group name as a prefix, so the segment
  // component is searched for by its fully qualified name.
  const char kGroup[] = "nlp::universal_preprocessor::UniversalPreprocComponent";
  std::vector<std::string> registered;
  nlp::ListRegisteredNLPComponents(kGroup, &registered);
  const std::string segment = std::string(kGroup) + "::UniversalPreprocSegment";
  if (std::find(registered.begin(), registered.end(), segment) == registered.end()) {
    missing += segment + " ";
  }
  // Segmenters are looked up by the names they were registered under, one check per language.
  for (const char* name :
       {"CHINESE_TOVI_SLIM", "JAPANESE_TOVI_SLIM", "KOREAN_TOVI_SLIM", "THAI_TOVI_SLIM"}) {
    if (!Registerer<nlp::universal_preprocessor::SegmenterInterface>::IsRegistered(name)) {
      missing += std::string("segmenter ") + name + " ";
    }
  }
  // On failure, every missing name is joined with spaces into *error. On success, *error is left
  // untouched.
  if (!missing.empty()) {
    *error = "not registered: " + missing;
    return false;
  }
  return true;
}

}  // namespace

LV_REGISTRATION_PROBE(segmentation, SegmentationRegistered);
