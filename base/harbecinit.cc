/*
 * Keeps the process-wide registry of module initialisers: a map from type to a map from name to
 * the registered object, created on first use and guarded by one mutex. Constructing a
 * ModuleInitializer fills its fields and enters it through RegisterModuleInitializer. Registration
 * ends the process when a different object already holds that type and name, or when the same
 * object registers twice. FindModuleInitializer looks an entry up under the same mutex. The stored
 * functions are only recorded, never called here.
 */
#include "base/harbecinit.h"

#include <map>
#include <set>
#include <string>

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "base/logging.h"

namespace base {
namespace {

struct InitializerData {
  const void* initializer_obj = nullptr;
  std::set<std::string> dependencies;  // Always empty: nothing runs initialisers.
  bool initializer_obj_constructed = false;
};

struct InitializerTypeData {
  std::map<std::string, InitializerData> initializers;
  bool some_have_run = false;  // Never set: nothing runs initialisers.
};

using TypeMap = std::map<std::string, InitializerTypeData>;

// Constant initialisation lets static constructors in other files lock the mutex before this
// file's own dynamic initialisation would have run.
ABSL_CONST_INIT absl::Mutex registry_mutex(absl::kConstInit);

// Created on first registration, never freed.
TypeMap* type_map ABSL_GUARDED_BY(registry_mutex) = nullptr;

InitializerTypeData& FindOrCreateTypeData(const std::string& type)
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(registry_mutex) {
  registry_mutex.AssertHeld();
  // The map is allocated on first use so that registrations from static constructors work whatever
  // order the files' statics are initialised in.
  if (type_map == nullptr) type_map = new TypeMap;
  return (*type_map)[type];
}

// Building a std::string from a null pointer is undefined, so null type and name texts become
// "(null)" both in the stored fields and in messages.
const char* OrNull(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

ModuleInitializer::ModuleInitializer(const char* type, const char* name, Function function) {
  RegisterModuleInitializer(this, type, name, function);
}

void RegisterModuleInitializer(ModuleInitializer* self, const char* type, const char* name,
                               ModuleInitializer::Function function) {
  // The map keys are these stored strings, so a null name registers under "(null)".
  self->type_ = OrNull(type);
  self->name_ = OrNull(name);
  self->function_ = function;
  self->state_ = 0;

  absl::MutexLock lock(&registry_mutex);
  InitializerTypeData& type_data = FindOrCreateTypeData(self->type_);
  if (type_data.some_have_run) {
    LOG(ERROR) << "Registering initializer '" << OrNull(name)
               << "' too late: some initializers of type '" << OrNull(type)
               << "' have executed";
  }
  // operator[] creates an empty entry with a null object on the first registration of a name.
  InitializerData* idata = &type_data.initializers[self->name_];
  const void* init = self;
  // A different object under the same key fails here. The same object passes this check, so its
  // second registration is caught by the constructed flag below.
  if (idata->initializer_obj != nullptr) {
    CHECK_EQ(idata->initializer_obj, init)
        << "There is more than one initializer with name '" << OrNull(name) << "'";
  } else {
    idata->initializer_obj = init;
  }
  CHECK(!idata->initializer_obj_constructed)
      << ": Multiple occurrences of initializer '" << OrNull(name) << "'";
  idata->initializer_obj_constructed = true;
}

const ModuleInitializer* FindModuleInitializer(const char* type, const char* name) {
  absl::MutexLock lock(&registry_mutex);
  // Null arguments return null here rather than being mapped to "(null)", so an initialiser
  // registered with a null name cannot be found by passing null.
  if (type_map == nullptr || type == nullptr || name == nullptr) return nullptr;
  auto type_it = type_map->find(type);
  if (type_it == type_map->end()) return nullptr;
  auto it = type_it->second.initializers.find(name);
  if (it == type_it->second.initializers.end()) return nullptr;
  return static_cast<const ModuleInitializer*>(it->second.initializer_obj);
}

}  // namespace base
