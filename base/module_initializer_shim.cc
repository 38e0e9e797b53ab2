/*
 * Keeps a process-wide list of initialiser records behind one mutex. Registering the same type and
 * name twice aborts the process, and readers get a copy of the list.
 */
#include "base/module_initializer_shim.h"

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "base/logging.h"

namespace base {
namespace {

// Constant-initialised, so it can be locked from static initialisers that run before this file's
// own.
ABSL_CONST_INIT absl::Mutex registry_mutex(absl::kConstInit);

std::vector<ShimModuleInitializer>& Registry() {
  // Never destroyed, so it stays usable while static objects are torn down.
  static auto* registry = new std::vector<ShimModuleInitializer>();
  return *registry;
}

}  // namespace

bool RegisterModuleInitializerShim(const char* type, const char* name, void (*function)()) {
  absl::MutexLock lock(&registry_mutex);
  for (const ShimModuleInitializer& entry : Registry()) {
    CHECK(!(entry.type == type && entry.name == name))
        << ": Multiple occurrences of initializer '" << name << "'";
  }
  Registry().push_back({type, name, function});
  return true;
}

std::vector<ShimModuleInitializer> RegisteredModuleInitializersShim() {
  absl::MutexLock lock(&registry_mutex);
  // The copy is made under the lock, so callers can walk it while others register.
  return Registry();
}

}  // namespace base
