// A component that only registers itself from a static initialiser; nothing
// refers to this file, so only whole-archive linking keeps it.
#include "nlp/common/public/nlp_component_registrar.h"

namespace {

class PluginComponent : public RegistrableNLPComponent {};

RegistrableNLPComponent* NewPluginComponent() { return new PluginComponent; }

const bool kRegistered = [] {
  nlp::RegisterNLPComponent("test::Plugin", "PluginComponent", &NewPluginComponent);
  return true;
}();

}  // namespace
