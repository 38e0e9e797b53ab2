/*
 * Implements the factory steps that do not depend on the component type: a spec splits at its
 * first colon, a type name is tried in several spellings against the registrar group, and shared
 * instances sit in one process-wide map guarded by a mutex the caller must hold. GetOrCreateShared
 * only creates and stores an instance; the caller initialises it when told it is new.
 */
#include "nlp/common/internal/nlp_component_factory.h"

#include <map>
#include <memory>

#include "absl/strings/ascii.h"
#include "base/log_escape.h"

namespace nlp {
namespace {

// Key: group + "::" + type + ":" + options. Instances are never deleted.
std::map<std::string, RegistrableNLPComponent*>* SharedInstances() {
  // Heap-allocated and never freed, so stored pointers stay valid even while static destructors
  // run at process exit.
  static auto* const instances = new std::map<std::string, RegistrableNLPComponent*>;
  return instances;
}

}  // namespace

absl::Mutex* NLPComponentFactoryImpl::SharedInstanceMutex() {
  static absl::Mutex* const mutex = new absl::Mutex;
  return mutex;
}

bool NLPComponentFactoryImpl::SplitTypeAndOptions(absl::string_view spec, std::string* type,
                                                  std::string* options) {
  CHECK(type != nullptr);
  CHECK(options != nullptr);
  // Only the first colon splits, so "G/g:a=1:b" gives type "G/g" and options "a=1:b".
  const size_t colon = spec.find(':');
  if (colon == absl::string_view::npos) {
    *type = std::string(spec);
    options->clear();
  } else {
    *type = std::string(spec.substr(0, colon));
    *options = std::string(spec.substr(colon + 1));
  }
  // A spec such as ":a=1" still writes both outputs but returns false because the type is empty.
  return !type->empty();
}

bool NLPComponentFactoryImpl::ResolveType(absl::string_view group, absl::string_view type,
                                          absl::string_view type_suffix, std::string* resolved) {
  const std::string group_name(group);
  std::string with_suffix = absl::StrCat(type, type_suffix);
  std::string first_upper = with_suffix;
  if (!first_upper.empty()) first_upper[0] = absl::ascii_toupper(first_upper[0]);
  // Tried in order, first match wins: "gizmo" with suffix "Widget" gives "gizmo", "gizmoWidget",
  // "GizmoWidget" (match), "GIZMOWidget".
  const std::string candidates[] = {std::string(type), with_suffix, first_upper,
                                    absl::StrCat(absl::AsciiStrToUpper(type), type_suffix)};
  for (const std::string& candidate : candidates) {
    if (IsNLPComponentRegistered(group_name.c_str(), candidate.c_str())) {
      if (resolved != nullptr) *resolved = candidate;
      return true;
    }
  }
  std::vector<std::string> available;
  ListRegisteredNLPComponents(group, &available);
  LOG(WARNING) << "Couldn't match type " << base::EscapeForLog(type) << " in group " << group
               << " (should compile components with 'alwayslink = 1')."
               << " Available types: " << absl::StrJoin(available, ",");
  return false;
}

RegistrableNLPComponent* NLPComponentFactoryImpl::GetOrCreateShared(absl::string_view group,
                                                                    absl::string_view type,
                                                                    absl::string_view options,
                                                                    bool* is_new) {
  CHECK(is_new != nullptr);
  // The raw options text is part of the key, so "k=1" and "k=2" give two instances.
  const std::string key = absl::StrCat(group, "::", type, ":", options);
  auto* instances = SharedInstances();
  auto it = instances->find(key);
  if (it != instances->end()) {
    *is_new = false;
    return it->second;
  }
  // Owned by unique_ptr until the map holds it, so a throwing emplace does not leak it.
  std::unique_ptr<RegistrableNLPComponent> component(CreateRegisteredNLPComponent(group, type));
  if (component == nullptr) {
    *is_new = false;
    return nullptr;
  }
  instances->emplace(key, component.get());
  *is_new = true;
  // *is_new is true only here, so the caller calls Init once per key.
  return component.release();
}

}  // namespace nlp
