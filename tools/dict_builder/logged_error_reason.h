// The reason a library call gave for a refusal: while a LoggedErrorReason
// lives it collects the ERROR lines the library logs (whether they also
// reach standard error is the host's minimum log priority's business, see
// platform/android/log.h), and Reason() gives the first one (the cause;
// later ones report what it prevented) without its "file.cc:LINE " origin,
// escaped and cut to a few hundred bytes, for a tool's one-line message.
#ifndef TOOLS_DICT_BUILDER_LOGGED_ERROR_REASON_H_
#define TOOLS_DICT_BUILDER_LOGGED_ERROR_REASON_H_

#include <string>

#include "platform/android/log_capture.h"

namespace translating::dict_builder {

class LoggedErrorReason {
 public:
  // The first ERROR line's text, or `fallback` when none was logged.
  std::string Reason(const std::string& fallback) const;

 private:
  platform::ScopedAndroidLogCapture capture_;
};

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_LOGGED_ERROR_REASON_H_
