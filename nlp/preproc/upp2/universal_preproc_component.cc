/*
 * Gives components their default behaviour and name access, and creates each component once per
 * spec string. CreateComponent holds a per-spec lock around the whole creation, so a second
 * request for the same spec waits and then receives the first one's object. Init runs outside the
 * shared name lock, and duplicate specs or short names are checked and recorded under that lock
 * before the factory takes ownership.
 */
#include "nlp/preproc/upp2/universal_preproc_component.h"

#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "base/logging.h"

namespace nlp {
namespace universal_preprocessor {

void UniversalPreprocComponent::Process(int language, const UniversalPreprocTokenList& tokens,
                                        UniversalPreprocTokenList::const_iterator current,
                                        std::vector<UniversalPreprocToken>* new_tokens) const {
  // Reaching the base means a registered type did not override Process.
  LOG(FATAL) << "You must provide an implementation for component " << GetName();
}

std::string UniversalPreprocComponent::GetName() const {
  // The spec is attached only by the factory, so a component built any other way fails here.
  CHECK(spec_ != NULL);
  return spec_->GetName();
}

std::string UniversalPreprocComponent::GetShortName() const {
  CHECK(spec_ != NULL);
  return spec_->GetShortName();
}

UniversalPreprocComponent* UniversalPreprocComponentFactory::CreateComponent(
    const std::string& spec) {
  // The per-spec lock makes concurrent requests for one spec see a single creation; the lookup
  // after it returns that component.
  absl::MutexLock spec_lock(GetSpecMutex(spec));
  if (UniversalPreprocComponent* existing = GetExistingComponent(spec)) return existing;
  LOG(INFO) << "Create component with spec: " << spec;
  ComponentSpec parsed(spec);
  // Only the type part of the spec picks the class; a null result means no type of that name is
  // registered.
  std::unique_ptr<UniversalPreprocComponent> owned(NewInstance(parsed.GetName()));
  CHECK(owned) << "Failed to create UniversalPreprocComponent with spec '" << spec << "'";
  UniversalPreprocComponent* component = owned.get();
  component->spec_ = std::make_unique<ComponentSpec>(spec);
  // Init receives the option text of the spec attached just above, so it can read the component's
  // own spec.
  component->Init(component->spec_->GetOptions());
  const std::string short_name = component->GetShortName();
  {
    absl::MutexLock lock(&names_mutex_);
    // A second check under the name lock stops a spec from being inserted twice; the message reads
    // like the failed insertion check.
    if (GetExistingComponent(spec) != nullptr) {
      ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
              .AppendCheckFailure("gtl::InsertIfNotPresent(&components_, spec, component)")
          << "Double insertion of component: " << spec;
    }
    if (created_.count(short_name) != 0) {
      std::vector<std::string> lines;
      for (const auto& entry : created_)
        lines.push_back(absl::StrCat(entry.first, " ", entry.second));
      // Sorted so the fatal report lists existing short names in a stable order.
      std::sort(lines.begin(), lines.end());
      ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
              .AppendCheckFailure(
                  "gtl::InsertIfNotPresent(&shortnames_, component->GetShortName(), spec)")
          << "Double insertion of component: " << spec << " "
          << "and shortname: " << short_name << ". "
          << "Existing shortnames:\n"
          << absl::StrJoin(lines, "\n");
    }
    // Register takes the component over, also when it throws; the name is
    // recorded once the component is registered.
    Register(spec, owned.release());
    // The short name is recorded only after Register succeeds, so a failed registration leaves no
    // entry.
    created_.emplace(short_name, spec);
  }
  return component;
}

UniversalPreprocComponent* UniversalPreprocComponentFactory::GetComponentByShortName(
    const std::string& name) {
  // The lookup goes through the factory's table of created components, and a missing name ends the
  // process.
  UniversalPreprocComponent* component = GetExistingComponent(name);
  CHECK(component != NULL) << "Unable to get component for spec: '" << name << "'";
  return component;
}

}  // namespace universal_preprocessor
}  // namespace nlp
