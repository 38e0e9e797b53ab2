#include "nlp/preproc/internal/preproc_component_factory.h"

#include <map>
#include <memory>
#include <utility>

#include "absl/strings/str_cat.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"

namespace nlp {

PreprocComponent* PreprocComponentFactory::CreateComponent(const std::string& spec) {
  absl::MutexLock spec_lock(GetSpecMutex(spec));
  if (PreprocComponent* existing = GetExistingComponent(spec)) return existing;
  LOG(INFO) << "Create component with spec: " << base::EscapeForLog(SpecForLogging(spec));
  // One parse serves both the type and the component's own spec.
  auto parsed = std::make_unique<ComponentSpec>(spec);
  std::unique_ptr<PreprocComponent> component(NewInstance(parsed->GetName()));
  CHECK(component) << "Failed to create PreprocComponent with spec '" << spec << "'";
  component->spec_ = std::move(parsed);
  component->Init(component->spec_->GetOptions());
  // Register takes the component over, also when it throws.
  PreprocComponent* registered = component.release();
  Register(spec, registered);
  return registered;
}

bool PreprocComponentFactory::ValidateSpecs(const std::set<std::string>& specs,
                                            std::string* error) {
  CHECK(error != nullptr);
  // Short name -> printable spec, for the specs still to be created.
  std::map<std::string, std::string> new_short_names;
  for (const std::string& spec : specs) {
    // Like CreateComponent, a text that names a component already created
    // (or validated before it in the set) by its short name resolves to it.
    if (GetExistingComponent(spec) != nullptr || new_short_names.count(spec) != 0) continue;
    std::string printable;
    if (!SpecForLogging(spec, &printable, error)) return false;
    std::unique_ptr<ComponentSpec> parsed = ComponentSpec::Parse(spec, error);
    if (parsed == nullptr) return false;
    const std::string short_name = parsed->GetShortName();
    if (GetExistingComponent(short_name) != nullptr ||
        !new_short_names.emplace(short_name, printable).second) {
      *error = absl::StrCat("Double insertion of component: ", base::EscapeForLog(printable),
                            " and shortname: ", base::EscapeForLog(short_name));
      return false;
    }
    std::unique_ptr<PreprocComponent> instance(NewInstance(parsed->GetName()));
    if (instance == nullptr) {
      *error = absl::StrCat("Failed to create PreprocComponent with spec '", base::EscapeForLog(printable),
                            "'");
      return false;
    }
    instance->spec_ = std::move(parsed);
    std::string reason;
    if (!instance->ValidateOptions(instance->spec_->GetOptions(), &reason)) {
      *error = absl::StrCat("Invalid options in spec '", base::EscapeForLog(printable), "': ", reason);
      return false;
    }
  }
  return true;
}

}  // namespace nlp
