#include "base/protobuf_log.h"

#include <string>

#include "base/logging.h"
#include "google/protobuf/stubs/logging.h"

namespace base {
namespace {

int SeverityOf(google::protobuf::LogLevel level) {
  switch (level) {
    case google::protobuf::LOGLEVEL_INFO:
      return logging_internal::INFO;
    case google::protobuf::LOGLEVEL_WARNING:
      return logging_internal::WARNING;
    default:
      return logging_internal::ERROR;
  }
}

// Called inside protobuf's own code (a parse, say): a line that cannot be
// assembled for lack of memory is dropped rather than thrown into protobuf.
void LogProtobufLine(google::protobuf::LogLevel level, const char* filename, int line,
                     const std::string& message) noexcept {
  try {
    logging_internal::LogMessage(filename, line, SeverityOf(level)).stream() << message;
  } catch (...) {
  }
}

}  // namespace

void RouteProtobufLog() {
  static const bool installed = [] {
    google::protobuf::SetLogHandler(&LogProtobufLine);
    return true;
  }();
  (void)installed;
}

}  // namespace base
