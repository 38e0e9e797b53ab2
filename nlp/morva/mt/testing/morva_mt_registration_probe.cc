// Probe: the phrase decoder's feature functions and message extensions,
// registered from static initialisers, are present in the JNI library.
#include <string>

#include "nlp/morva/mt/chart.pb.h"
#include "nlp/morva/mt/feature_function.h"
#include "nlp/morva/mt/ff_spec_extensions.pb.h"
#include "translate/native/testing/registration_probe.h"

namespace {

bool PhraseDecoderRegistrations(std::string* error) {
  for (const char* alias : {"CDEFAULT", "PHRASE", "OFFLINE_LM", "OFFLINE_DISTORTION"}) {
    if (!morva_mt::FeatureFunctionRegisterer::IsRegistered(alias)) {
      *error += std::string("feature function not registered: ") + alias + "\n";
    }
  }
  // Field 300 of a feature-function config parses into the typed extension.
  morva_mt::FFSpec::FF::Config config;
  if (!config.ParseFromString(std::string("\xE2\x12\x02\x18\x03", 5)) ||
      !config.HasExtension(morva_mt::offline_lm_spec)) {
    *error += "extension offline_lm_spec not registered\n";
  }
  morva_base::EdgePB edge;
  if (!edge.ParseFromString(std::string("\x82\x19\x00", 3)) ||
      !edge.HasExtension(morva_mt::chart_edge)) {
    *error += "extension chart_edge not registered\n";
  }
  return error->empty();
}

}  // namespace

LV_REGISTRATION_PROBE(morva_mt, PhraseDecoderRegistrations);
