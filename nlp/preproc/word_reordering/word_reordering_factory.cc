#include "nlp/preproc/word_reordering/word_reordering_factory.h"

#include <memory>
#include <utility>

#include "base/logging.h"
#include "nlp/components/component_utilities.h"

namespace nlp {

// Never destroyed; a first call whose allocation fails leaves the next
// call to try again.
WordReorderingFactory* WordReorderingFactory::Process() {
  static WordReorderingFactory* const factory = new WordReorderingFactory;
  return factory;
}

WordReordering* WordReorderingFactory::CreateComponent(const std::string& spec) {
  absl::MutexLock spec_lock(GetSpecMutex(spec));
  if (WordReordering* existing = GetExistingComponent(spec)) return existing;
  const std::string printable = SpecForLogging(spec);
  LOG(INFO) << "Create component with spec: " << printable;
  auto parsed = std::make_unique<ComponentSpec>(spec);
  std::unique_ptr<WordReordering> component(NewInstance(parsed->GetName()));
  CHECK(component) << "Failed to create WordReordering with spec '" << printable << "'";
  component->spec_ = std::move(parsed);
  component->Init(component->spec_->GetOptions());
  // Register takes the component over, also when it throws.
  WordReordering* registered = component.release();
  Register(spec, registered);
  return registered;
}

bool WordReorderingFactory::IsKnownType(const std::string& type) {
  return ResolveType(NLPComponentRegistrar<WordReordering>::kGroupName, type, "WordReordering",
                     nullptr);
}

}  // namespace nlp
