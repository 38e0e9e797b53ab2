// Registration probes: checks, run inside a shared library that is linked
// exactly as the JNI library is, that the names an area registers from static
// initialisers are present once the library is loaded.
//
// A probe module depends only on the registry it queries (never on the
// modules that register into it), so a probe passes only when the JNI
// library's own module list brings the registrations in. Each probe module
// holds exactly one LV_REGISTRATION_PROBE.
#ifndef TRANSLATE_NATIVE_TESTING_REGISTRATION_PROBE_H_
#define TRANSLATE_NATIVE_TESTING_REGISTRATION_PROBE_H_

#include <string>

namespace translate_native::fixtures {

// Returns true when every expected name is registered; otherwise false with
// the missing names in *error.
using RegistrationProbeFn = bool (*)(std::string* error);

struct RegistrationProbe {
  RegistrationProbe(const char* name, RegistrationProbeFn fn);
};

}  // namespace translate_native::fixtures

#define LV_REGISTRATION_PROBE(name, fn)                                  \
  static ::translate_native::fixtures::RegistrationProbe                 \
      lv_registration_probe_##name(#name, fn)

#endif  // TRANSLATE_NATIVE_TESTING_REGISTRATION_PROBE_H_
