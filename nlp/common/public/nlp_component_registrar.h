// Process-wide registry of creatable NLP component types.
//
// Every component base type is a group; a component source file registers
// each concrete class once, from a static initialiser, with
// RegisterNLPComponent(group, type, creator). The key of a registration is
// group + "::" + type (byte-wise, case-sensitive); a later registration of
// the same key logs an ERROR and replaces the earlier creator. Factories
// create components by (group, type) name and never name a class in code.
//
// A base type T declares its group once in its header with
// DECLARE_NLP_COMPONENT_REGISTRAR_GROUP(T) and defines it once in a source
// file with DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(T, "group name"); a type
// without a defined group has a null NLPComponentRegistrar<T>::kGroupName.
//
// Look-ups and creation on an empty registry end the process (no component
// was linked in). All operations are safe to call from several threads,
// also while a registration runs.
#ifndef NLP_COMMON_PUBLIC_NLP_COMPONENT_REGISTRAR_H_
#define NLP_COMMON_PUBLIC_NLP_COMPONENT_REGISTRAR_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/logging.h"

// Root of every component class that can be created by name. The creator
// of a registration returns a new, uninitialised component; the factory
// calls Init with the component's option text afterwards.
class RegistrableNLPComponent {
 public:
  RegistrableNLPComponent() = default;
  RegistrableNLPComponent(const RegistrableNLPComponent&) = delete;
  RegistrableNLPComponent& operator=(const RegistrableNLPComponent&) = delete;
  virtual ~RegistrableNLPComponent() = default;

  // Reads the component's option text; does nothing unless overridden.
  virtual void Init(const std::string& options) {}
};

namespace nlp {

using NLPComponentCreator = RegistrableNLPComponent* (*)();

// Adds (group::type -> creator). A duplicate key logs an ERROR and the new
// creator wins.
void RegisterNLPComponent(const char* group_name, const char* type_name,
                          NLPComponentCreator creator);

// Whether group::type is registered. Fatal when nothing was ever registered.
bool IsNLPComponentRegistered(const char* group_name, const char* type_name);

// A new component from the creator of group::type, owned by the caller, or
// null when the key is unknown. Fatal when nothing was ever registered.
RegistrableNLPComponent* CreateRegisteredNLPComponent(absl::string_view group_name,
                                                      absl::string_view type_name);

// Replaces *components by every registered key (full "group::type" keys, in
// byte order) that begins with group_name + "::".
void ListRegisteredNLPComponents(absl::string_view group_name,
                                 std::vector<std::string>* components);

// Group declaration of the component base type T.
template <typename T>
class NLPComponentRegistrar {
 public:
  // The group name of T, or null when T's group was never defined.
  static const char* const kGroupName;

  // A new, uninitialised T of the registered type, or null.
  static T* CreateByName(absl::string_view type_name) {
    CHECK(kGroupName) << "Did you forget to include DEFINE_NLP_COMPONENT_REGISTRAR_GROUP()?"
                      << " component:" << type_name;
    return static_cast<T*>(CreateRegisteredNLPComponent(kGroupName, type_name));
  }
};

template <typename T>
const char* const NLPComponentRegistrar<T>::kGroupName = nullptr;

}  // namespace nlp

// In the header of the base type, at global scope.
#define DECLARE_NLP_COMPONENT_REGISTRAR_GROUP(base_type) \
  template <>                                            \
  const char* const ::nlp::NLPComponentRegistrar<base_type>::kGroupName

// In one source file of the base type, at global scope.
#define DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(base_type, group_name) \
  template <>                                                       \
  const char* const ::nlp::NLPComponentRegistrar<base_type>::kGroupName = group_name

#endif  // NLP_COMMON_PUBLIC_NLP_COMPONENT_REGISTRAR_H_
