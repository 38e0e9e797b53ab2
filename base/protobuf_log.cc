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

void LogProtobufLine(google::protobuf::LogLevel level, const char* filename, int line,
                     const std::string& message) {
  logging_internal::LogMessage(filename, line, SeverityOf(level)).stream() << message;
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
