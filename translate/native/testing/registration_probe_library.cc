// The probe library's own part: the list of probes, and two exported calls
// that the test reaches with dlsym.
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "translate/native/testing/registration_probe.h"

namespace translate_native::fixtures {
namespace {

std::vector<std::pair<std::string, RegistrationProbeFn>>& Probes() {
  static auto* probes = new std::vector<std::pair<std::string, RegistrationProbeFn>>;
  return *probes;
}

}  // namespace

RegistrationProbe::RegistrationProbe(const char* name, RegistrationProbeFn fn) {
  Probes().emplace_back(name, fn);
}

}  // namespace translate_native::fixtures

// Number of probes linked into the library.
extern "C" __attribute__((visibility("default"))) int LvRegistrationProbeCount() {
  return static_cast<int>(translate_native::fixtures::Probes().size());
}

// Runs probe `index`; writes its name and, on failure, the reason into
// `report` (NUL-terminated, cut to `size`). Returns 1 on success, 0 on
// failure, -1 for an index out of range.
extern "C" __attribute__((visibility("default"))) int LvRunRegistrationProbe(
    int index, char* report, size_t size) {
  auto& probes = translate_native::fixtures::Probes();
  if (index < 0 || static_cast<size_t>(index) >= probes.size()) return -1;
  std::string error;
  const bool ok = probes[index].second(&error);
  const std::string text = probes[index].first + (ok ? "" : ": " + error);
  if (size > 0) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(report, text.data(), n);
    report[n] = '\0';
  }
  return ok ? 1 : 0;
}
