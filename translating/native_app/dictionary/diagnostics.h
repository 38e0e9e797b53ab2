// The one stream that the dictionary readers' validation and look-up
// diagnostics go through. By default the texts go to standard error, never
// to standard output (a process may carry its results there, as the
// command-line translator does), and only while the host shows the log's
// information lines (platform/android/log.h: a command-line program that
// shows errors only hides them too). They never reach the Android log. A
// test or tool installs its own stream instead of capturing the process's
// streams. Installing is not synchronised with readers running on other
// threads.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_DIAGNOSTICS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_DIAGNOSTICS_H_

#include <ostream>

namespace translating::native_app::mergeddict {

// The installed stream, or by default standard error (a stream that
// discards everything while the host hides information lines). The
// validation dumps and the phrase table's messages use DiagnosticOut, the
// nearby look-up DiagnosticErr; both lead to the same place.
std::ostream& DiagnosticOut();
std::ostream& DiagnosticErr();

// Sends both to `stream` until the object is destroyed (then the previous
// choice is back). Null restores the default for its lifetime.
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
