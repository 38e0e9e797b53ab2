/*
 * Creates, caches and looks up post-processing components. One factory-wide mutex guards the maps,
 * and one mutex per spec text serializes creation. CreateComponent holds its spec mutex while it
 * checks the cache, builds and initialises a component, and hands it to Register. Register files
 * the component under its spec, its short name and its language. Lookups take the factory mutex in
 * reader mode only.
 */
#include "nlp/postproc/legacy/postproc_component_factory.h"

#include <utility>

#include "base/logging.h"
#include "i18n/languages/internal/languages.h"

namespace nlp {

PostprocComponentFactory* PostprocComponentFactory::GetSingletonFactory() {
  static PostprocComponentFactory* const factory = new PostprocComponentFactory;
  return factory;
}

PostprocComponent* PostprocComponentFactory::CreateComponent(const std::string& spec) {
  // The per-spec lock makes two callers with the same spec text create one component; the second
  // finds it through GetExistingComponent. mutex_ is held only inside the helpers, so different
  // specs can be created concurrently.
  absl::MutexLock spec_lock(GetSpecMutex(spec));
  if (PostprocComponent* existing = GetExistingComponent(spec)) return existing;
  VLOG(1) << "Create component with spec: " << spec;
  auto parsed = std::make_unique<ComponentSpec>(spec);
  std::unique_ptr<PostprocComponent> component(NewInstance(parsed->GetName()));
  CHECK(component) << "Failed to create PostprocComponent with spec '" << spec << "'";
  // spec_ is set before Init so that Init, and GetName inside it, can read the parsed spec.
  component->spec_ = std::move(parsed);
  // Init finishes before Register publishes the component, so lookups never return a component
  // that has not been initialised.
  component->Init(component->spec_->GetOptions());
  // Register takes the component over, also when it throws.
  PostprocComponent* registered = component.release();
  Register(spec, registered);
  return registered;
}

PostprocComponent* PostprocComponentFactory::ByLanguage(int language) {
  absl::ReaderMutexLock lock(&mutex_);
  auto it = language_components_.find(language);
  return it == language_components_.end() ? nullptr : it->second;
}

absl::Mutex* PostprocComponentFactory::GetSpecMutex(const std::string& spec) {
  absl::MutexLock lock(&mutex_);
  // operator[] inserts a null entry for an unseen spec. The mutex then lives as long as the
  // factory, and its address stays valid after mutex_ is released because the map holds it behind
  // a unique_ptr.
  std::unique_ptr<absl::Mutex>& spec_mutex = spec_mutexes_[spec];
  if (spec_mutex == nullptr) spec_mutex = std::make_unique<absl::Mutex>();
  return spec_mutex.get();
}

PostprocComponent* PostprocComponentFactory::GetExistingComponent(
    const std::string& spec_or_short_name) {
  absl::ReaderMutexLock lock(&mutex_);
  auto short_it = shortnames_.find(spec_or_short_name);
  // A registered short name is replaced by its full spec; any other text is looked up as a spec
  // itself.
  const std::string& spec =
      short_it == shortnames_.end() ? spec_or_short_name : short_it->second;
  auto it = components_.find(spec);
  return it == components_.end() ? nullptr : it->second.get();
}

void PostprocComponentFactory::Register(const std::string& spec, PostprocComponent* component) {
  absl::MutexLock lock(&mutex_);
  // From here the components_ map owns the component. A spec that is already present ends the
  // process.
  auto inserted = components_.emplace(spec, std::unique_ptr<PostprocComponent>(component));
  if (!inserted.second) {
    ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
            .AppendCheckFailure("gtl::InsertIfNotPresent(&components_, spec, component)")
        << "Double insertion of component: " << spec;
  }
  // Two different specs with the same short name end the process, so each short name resolves to
  // exactly one spec.
  const std::string short_name = component->spec_->GetShortName();
  if (!shortnames_.emplace(short_name, spec).second) {
    ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
            .AppendCheckFailure(
                "gtl::InsertIfNotPresent(&shortnames_, component->spec_->GetShortName(), spec)")
        << "Double insertion of component: " << spec << " " << "and shortname: " << short_name
        << ". ";
  }
  // Language() is read after Init, so a component that sets language_ in Init is filed under that
  // value. Components still at UNKNOWN_LANGUAGE share one key, so a second such component is
  // fatal.
  if (!language_components_.emplace(component->Language(), component).second) {
    ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
            .AppendCheckFailure(
                "gtl::InsertIfNotPresent(&language_components_, component->Language(), "
                "component)")
        << "Double insertion of component for language: "
        << i18n::languages::LanguageName(
               static_cast<i18n::languages::Language>(component->Language()));
  }
}

}  // namespace nlp
