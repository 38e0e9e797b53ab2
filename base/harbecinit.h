// Registry of module initialisers: named start-up functions that modules
// register from static initialisers. Nothing in this library runs them;
// registration only records them and checks their consistency:
//   - two distinct objects with the same type and name end the process
//     ("There is more than one initializer with name '<name>'");
//   - the same object registered twice ends the process
//     ("Multiple occurrences of initializer '<name>'").
//
// Register with the macro at namespace scope in a .cc file:
//   REGISTER_MODULE_INITIALIZER(my_module, { DoSomething(); });
// which defines a static ModuleInitializer of type "module" named "my_module".
// The start-up state those initialisers check is in base/init_harbec.h,
// which registers the two initialisers about command-line parsing.
#ifndef BASE_HARBECINIT_H_
#define BASE_HARBECINIT_H_

#include <cstdint>
#include <string>

namespace base {

class ModuleInitializer {
 public:
  using Function = void (*)();

  // Registers this object (see RegisterModuleInitializer).
  ModuleInitializer(const char* type, const char* name, Function function);

  ModuleInitializer(const ModuleInitializer&) = delete;
  ModuleInitializer& operator=(const ModuleInitializer&) = delete;

  const std::string& type() const { return type_; }
  const std::string& name() const { return name_; }
  Function function() const { return function_; }

 private:
  friend void RegisterModuleInitializer(ModuleInitializer* self, const char* type,
                                        const char* name, Function function);
  std::string type_;
  std::string name_;
  Function function_ = nullptr;
  int32_t state_ = 0;
};

// Fills `self` and enters it in the registry. Used by static initialisers.
void RegisterModuleInitializer(ModuleInitializer* self, const char* type, const char* name,
                               ModuleInitializer::Function function);

// The registered initialiser of that type and name, or null. For checks and
// diagnostics; nothing on the library's roads reads the registry.
const ModuleInitializer* FindModuleInitializer(const char* type, const char* name);

}  // namespace base

#define REGISTER_MODULE_INITIALIZER(name, ...)                                   \
  namespace {                                                                    \
  void lv_module_initializer_body_##name() { __VA_ARGS__; }                      \
  ::base::ModuleInitializer lv_module_initializer_##name(                        \
      "module", #name, &lv_module_initializer_body_##name);                      \
  }

#endif  // BASE_HARBECINIT_H_
