// Entry point of the probe shared library: answers whether an initialiser of
// the given name is registered in the library's own registry.
#include "base/harbecinit.h"

extern "C" __attribute__((visibility("default"))) int lv_module_initializer_registered(
    const char* name) {
  return base::FindModuleInitializer("module", name) != nullptr ? 1 : 0;
}
