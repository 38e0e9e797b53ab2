// The one stream that the dictionary readers' validation and look-up
// diagnostics go through. By default the texts go where users of the
// library expect them (validation dumps and the phrase table's messages to
// standard output, the nearby look-up's to standard error); a test or tool
// installs its own stream instead of capturing the process's streams.
// Installing is not synchronised with readers running on other threads.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_DIAGNOSTICS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_DIAGNOSTICS_H_

#include <ostream>

namespace translating::native_app::mergeddict {

// The installed stream, or standard output.
std::ostream& DiagnosticOut();
// The installed stream, or standard error.
std::ostream& DiagnosticErr();

// Sends both to `stream` until the object is destroyed (then the previous
// choice is back). Null restores the process's streams for its lifetime.
class ScopedDiagnosticStream {
 public:
  explicit ScopedDiagnosticStream(std::ostream* stream);
  ~ScopedDiagnosticStream();
  ScopedDiagnosticStream(const ScopedDiagnosticStream&) = delete;
  ScopedDiagnosticStream& operator=(const ScopedDiagnosticStream&) = delete;

 private:
  std::ostream* previous_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_DIAGNOSTICS_H_
