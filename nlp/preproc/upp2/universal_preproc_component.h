// The universal preprocessor's component base and factory.
//
// UniversalPreprocComponent::Process(language, tokens, current, new_tokens)
// offers the token at `current` of the working list. The component leaves
// `new_tokens` (empty on entry) empty when it has nothing to do; otherwise
// it fills it with the pieces that replace the token: once ASCII white
// space is stripped from both ends their texts are non-empty and their byte
// lengths add up to the token's length, and a single piece must be fixed.
// Only `text` and `is_fixed` of the pieces are used. Components keep no
// per-call state, so Process may run on several threads at once.
//
// UniversalPreprocComponentFactory creates one component per spec string
// ("Type/short_name:options"), attaches its parsed spec, calls Init with the
// option text and keeps it for the factory's life; GetComponentByShortName
// finds it again. An unknown type, a spec or short name created twice, or an
// unknown short name end the process: the specs are compiled in.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_COMPONENT_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_COMPONENT_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "nlp/common/internal/nlp_component_factory.h"
#include "nlp/common/public/nlp_component_groups.h"
#include "nlp/components/component_spec.h"
#include "nlp/preproc/upp2/universal_preproc_token.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocComponentFactory;

class UniversalPreprocComponent : public RegistrableNLPComponent {
 public:
  UniversalPreprocComponent() = default;
  ~UniversalPreprocComponent() override = default;

  // The base fails a fatal check: every registered type overrides it.
  virtual void Process(int language, const UniversalPreprocTokenList& tokens,
                       UniversalPreprocTokenList::const_iterator current,
                       std::vector<UniversalPreprocToken>* new_tokens) const;

  // The spec's type name and short name; fatal when no spec is attached.
  std::string GetName() const;
  std::string GetShortName() const;

 private:
  friend class UniversalPreprocComponentFactory;
  std::unique_ptr<ComponentSpec> spec_;
};

class UniversalPreprocComponentFactory
    : private NLPComponentFactory<UniversalPreprocComponent> {
 public:
  UniversalPreprocComponentFactory()
      : NLPComponentFactory<UniversalPreprocComponent>("UniversalPreprocComponent") {}
  ~UniversalPreprocComponentFactory() override = default;

  // The component of `spec`, created on first request; never null.
  UniversalPreprocComponent* CreateComponent(const std::string& spec);
  // The component created with the short name (or spec) `name`; fatal when
  // there is none.
  UniversalPreprocComponent* GetComponentByShortName(const std::string& name);

  using NLPComponentFactory<UniversalPreprocComponent>::GetExistingComponent;

 private:
  absl::Mutex names_mutex_;
  // Short name -> spec of every created component (for the duplicate report).
  std::map<std::string, std::string> created_ ABSL_GUARDED_BY(names_mutex_);
};

// Registers a component type under the universal preprocessor's group from
// a static initialiser:
//   REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocNumbers);
#define REGISTER_UNIVERSAL_PREPROC_COMPONENT(type)                                       \
  namespace {                                                                            \
  ::RegistrableNLPComponent* Create##type() { return new type(); }                       \
  const bool registered_##type = (::nlp::RegisterNLPComponent(                           \
                                      "nlp::universal_preprocessor::"                    \
                                      "UniversalPreprocComponent",                       \
                                      #type, &Create##type),                             \
                                  true);                                                 \
  }

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_COMPONENT_H_
