// Class registries by family. A registrable base class T derives from
// RegisterableClass<T>; its family has a name, declared once with
// LV_TOVI_DECLARE_CLASS_REGISTRY (in the header of T) and defined with
// LV_TOVI_DEFINE_CLASS_REGISTRY (in one .cc file of the module that owns T),
// both inside namespace nlp_tovi::mobile.
// Concrete classes register from a static initialiser:
//
//   LV_TOVI_REGISTER_CLASS(SentenceFeature, "word-byte", WordByte);
//
// A duplicate name in one family keeps the first class and logs ERROR
// "Duplicate component: <name>" then "Problem registering <name>". Looking up
// an unknown name logs "Unknown <family> component: <name>" (and Create adds
// "Unknown RegisterableClass <name>") and yields null. Registries live until
// the process ends and are only read after load.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_REGISTRY_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_REGISTRY_H_

#include <cstring>

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {

// Specialised per family by LV_TOVI_DECLARE_CLASS_REGISTRY.
template <class T>
struct ClassRegistryTraits;

template <class T>
class RegisterableClass {
 public:
  using Factory = T* (*)();

  struct Entry {
    const char* name;  // not copied
    Factory factory;
    Entry* next;
  };

  struct Registry {
    const char* name;  // the family name
    Entry* components;
  };

  // The family's registry, created on first use and never destroyed.
  static Registry* registry() {
    static Registry* const family = new Registry{ClassRegistryTraits<T>::FamilyName(), nullptr};
    return family;
  }

  // Adds an entry at the head of the list; false (and an ERROR) when the
  // name is already registered in the family.
  static bool Add(Registry* family, const char* name, Factory factory) {
    for (Entry* entry = family->components; entry != nullptr; entry = entry->next) {
      if (std::strcmp(entry->name, name) == 0) {
        LOG(ERROR) << "Duplicate component: " << name;
        return false;
      }
    }
    family->components = new Entry{name, factory, family->components};
    return true;
  }

  // The factory of the first entry with this exact name, or null (ERROR).
  static Factory Lookup(const char* name) {
    const Registry* family = registry();
    for (const Entry* entry = family->components; entry != nullptr; entry = entry->next) {
      if (std::strcmp(entry->name, name) == 0) return entry->factory;
    }
    LOG(ERROR) << "Unknown " << family->name << " component: " << name;
    return nullptr;
  }

  // A new object of the class registered under `name`, or null (ERROR).
  static T* Create(const char* name) {
    const Factory factory = Lookup(name);
    if (factory == nullptr) {
      LOG(ERROR) << "Unknown RegisterableClass " << name;
      return nullptr;
    }
    return factory();
  }

  virtual ~RegisterableClass() = default;
};

// Registers `name` with a factory for `cls` in the family of `base` when the
// returned value is computed; logs "Problem registering <name>" on failure.
template <class Base, class Cls>
bool RegisterClass(const char* name) {
  const bool added = RegisterableClass<Base>::Add(RegisterableClass<Base>::registry(), name,
                                                  []() -> Base* { return new Cls(); });
  if (!added) LOG(ERROR) << "Problem registering " << name;
  return added;
}

}  // namespace mobile
}  // namespace nlp_tovi

#define LV_TOVI_DECLARE_CLASS_REGISTRY(base)   \
  template <>                                  \
  struct ClassRegistryTraits<base> {           \
    static const char* FamilyName();           \
  }

#define LV_TOVI_DEFINE_CLASS_REGISTRY(base, family_name) \
  const char* ClassRegistryTraits<base>::FamilyName() { return family_name; }

#define LV_TOVI_REGISTER_CLASS_CONCAT_(a, b) a##b
#define LV_TOVI_REGISTER_CLASS_NAME_(line) LV_TOVI_REGISTER_CLASS_CONCAT_(lv_tovi_registered_, line)

// At namespace scope of a .cc file; each registration runs once at load.
#define LV_TOVI_REGISTER_CLASS(base, name, cls)                                 \
  static const bool LV_TOVI_REGISTER_CLASS_NAME_(__LINE__) [[maybe_unused]] = \
      ::nlp_tovi::mobile::RegisterClass<base, cls>(name)

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_REGISTRY_H_
