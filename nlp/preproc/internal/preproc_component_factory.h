// nlp::PreprocComponentFactory: creates, initialises and owns the
// preprocessing components of one pipeline (group "nlp::PreprocComponent",
// type suffix "PreprocComponent").
//
// CreateComponent(spec) returns the component created earlier from the
// same spec text or short name, or creates it: resolves the spec's type,
// gives the component its parsed spec and calls Init with the spec's
// option text. It ends the process on an unknown type, a malformed spec or
// a short name already used by another spec; ValidateSpecs reports these
// for specs read from files, before anything is created.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_FACTORY_H_
#define NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_FACTORY_H_

#include <set>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/common/internal/nlp_component_factory.h"
#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class PreprocComponentFactory : private NLPComponentFactory<PreprocComponent> {
 public:
  PreprocComponentFactory() : NLPComponentFactory<PreprocComponent>("PreprocComponent") {}
  ~PreprocComponentFactory() override = default;

  // The component of `spec`, owned by the factory; never null.
  PreprocComponent* CreateComponent(const std::string& spec);

  // Whether CreateComponent would succeed for every spec of the set (types
  // registered, specs well-formed, options accepted by the components'
  // ValidateOptions, short names distinct); on false *error says why.
  bool ValidateSpecs(const std::set<std::string>& specs, std::string* error);

  using NLPComponentFactory<PreprocComponent>::GetExistingComponent;
  using NLPComponentFactory<PreprocComponent>::GetSpecMutex;
  using NLPComponentFactory<PreprocComponent>::Register;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_FACTORY_H_
