// Routes protobuf's own log lines (such as its complaint about a string
// field that is no UTF-8) through this library's logging, so that they obey
// the same minimum level and host priority as every other line instead of
// going straight to standard error. protobuf's INFO, WARNING and ERROR
// become lines of the same severity; a FATAL one is logged as an ERROR line
// (protobuf ends the process itself after it), carrying protobuf's own file
// and line.
//
// RouteProtobufLog installs the handler; calling it again does nothing. The
// JNI library calls it when it is loaded.
#ifndef BASE_PROTOBUF_LOG_H_
#define BASE_PROTOBUF_LOG_H_

namespace base {

void RouteProtobufLog();

}  // namespace base

#endif  // BASE_PROTOBUF_LOG_H_
