// Stand-in for the module-initialiser registry until the flags layer's
// registry is merged: records (type, name, function) at load and checks that
// a name is registered once per type. Nothing runs the initialisers.
#ifndef BASE_MODULE_INITIALIZER_SHIM_H_
#define BASE_MODULE_INITIALIZER_SHIM_H_

#include <string>
#include <vector>

namespace base {

struct ShimModuleInitializer {
  std::string type;
  std::string name;
  void (*function)();
};

// Registers an initialiser; returns true (for use in static initialisers).
bool RegisterModuleInitializerShim(const char* type, const char* name, void (*function)());

// The initialisers registered so far, in registration order.
std::vector<ShimModuleInitializer> RegisteredModuleInitializersShim();

}  // namespace base

#endif  // BASE_MODULE_INITIALIZER_SHIM_H_
