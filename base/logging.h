// Logging and fatal checks.
//
// LOG(severity) << ...   writes one line when the statement ends: to the
//                        Android log (tag "native", "<base>:<line> <text>\n";
//                        priority 4 INFO, 5 WARNING, 6 ERROR, 7 FATAL, 3 for
//                        VLOG(1), 2 for deeper VLOG levels) and a copy to
//                        standard error with the prefix
//                        "Lmmdd hh:mm:ss.uuuuuu ttttttt base:line] ".
// CHECK(cond)            FATAL "Check failed: <cond> " when cond is false.
// CHECK_EQ/NE/LT/LE/GT/GE(a, b)
//                        FATAL "Check failed: a == b (<a> vs. <b>) ".
// CHECK_NOTNULL(p)       returns p; FATAL "Check failed: 'p' Must be non-null ".
// VLOG(n)                INFO message written only when level n is on for
//                        the statement's module (base/vlog_is_on.h).
// PLOG(severity)         appends ": <errno text> [<errno>]".
// LOG_FIRST_N(sev, n), LOG_EVERY_N_SEC(sev, seconds): rate-limited forms.
// LOG(QFATAL)            FATAL that ends with _exit(1) and no stack trace.
// Severities: INFO 0, WARNING 1, ERROR 2, FATAL 3 (below 0 is INFO, above 3
// is ERROR). A FATAL message also logs "terminating.", prints
// "*** Check failure stack trace: ***" and the stack to standard error and
// aborts. Logging never changes errno as the caller sees it.
// At load the module routes Abseil's raw logging (ABSL_RAW_LOG and Abseil's
// internal log) into the same output.
#ifndef BASE_LOGGING_H_
#define BASE_LOGGING_H_

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/strings/string_view.h"
#include "base/vlog_is_on.h"

namespace base {
namespace logging_internal {

enum : int { INFO = 0, WARNING = 1, ERROR = 2, FATAL = 3 };

// Name ("INFO", ..., "UNKNOWN" for other values) of a severity.
const char* SeverityName(int severity);

struct LogMessageData;

class LogMessage {
 public:
  LogMessage(const char* file, int line);
  LogMessage(const char* file, int line, int severity);
  ~LogMessage();

  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  LogMessage& WithVerbosity(int level);
  LogMessage& AtLocation(const char* file, int line);
  LogMessage& WithErrnoSuffix();
  LogMessage& AppendCheckFailure(absl::string_view condition);

  std::ostream& stream() { return stream_; }

  template <typename T>
  LogMessage& operator<<(const T& value) {
    if constexpr (std::is_same_v<T, char*>) {
      return *this << static_cast<const char*>(value);
    } else if constexpr (std::is_enum_v<T> && !std::is_convertible_v<T, int>) {
      // Scoped enums print as their integer, like plain ones (promoted, so
      // an 8-bit underlying type does not print as a character).
      stream_ << +static_cast<std::underlying_type_t<T>>(value);
      return *this;
    } else {
      stream_ << value;
      return *this;
    }
  }
  // A null pointer prints "(null)".
  LogMessage& operator<<(const char* value);
  // Space-separated, at most 100 elements, then " ...".
  LogMessage& operator<<(const std::vector<std::string>& values);
  LogMessage& operator<<(const std::vector<int>& values);
  LogMessage& operator<<(std::ostream& (*manip)(std::ostream&)) {
    stream_ << manip;
    return *this;
  }

 protected:
  void Flush();
  void SetQuiet();

 private:
  class MessageStreamBuffer : public std::streambuf {
   public:
    explicit MessageStreamBuffer(std::string* text) : text_(text) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    std::string* text_;
  };

  int saved_errno_;
  std::unique_ptr<LogMessageData> data_;
  std::string text_;
  MessageStreamBuffer buffer_;
  std::ostream stream_;
};

// FATAL message; its destructor flushes and aborts.
class LogMessageFatal : public LogMessage {
 public:
  LogMessageFatal(const char* file, int line);
  [[noreturn]] ~LogMessageFatal();
};

// FATAL message that ends the process with _exit(1), without a stack trace.
class LogMessageQuietFatal : public LogMessage {
 public:
  LogMessageQuietFatal(const char* file, int line);
  [[noreturn]] ~LogMessageQuietFatal();
};

// Turns a streamed message expression into void, so the macros below can
// sit in either branch of a conditional expression.
struct LogMessageVoidify {
  void operator&(const LogMessage&) {}
  void operator&(const std::ostream&) {}
};

// ---- comparison checks ----------------------------------------------------

// Value printers used in check failure texts.
template <typename T>
void MakeCheckOpValueString(std::ostream* os, const T& v) {
  if constexpr (std::is_enum_v<T>) {
    // Enums print as their integer, whatever the width of the type.
    *os << +static_cast<std::underlying_type_t<T>>(v);
  } else {
    *os << v;
  }
}
void MakeCheckOpValueString(std::ostream* os, char v);
void MakeCheckOpValueString(std::ostream* os, signed char v);
void MakeCheckOpValueString(std::ostream* os, unsigned char v);
void MakeCheckOpValueString(std::ostream* os, std::nullptr_t v);
// C strings print as text; a null one prints "(null)".
void MakeCheckOpValueString(std::ostream* os, const char* v);
void MakeCheckOpValueString(std::ostream* os, char* v);

class CheckOpMessageBuilder {
 public:
  explicit CheckOpMessageBuilder(const char* exprtext);
  ~CheckOpMessageBuilder();
  std::ostream* ForVar1() { return stream_; }
  std::ostream* ForVar2();
  std::string* NewString();

 private:
  std::ostringstream* stream_;
};

template <typename T1, typename T2>
std::string* MakeCheckOpString(const T1& v1, const T2& v2, const char* exprtext) {
  CheckOpMessageBuilder comb(exprtext);
  MakeCheckOpValueString(comb.ForVar1(), v1);
  MakeCheckOpValueString(comb.ForVar2(), v2);
  return comb.NewString();
}

#define LV_DEFINE_CHECK_OP_IMPL(name, op)                                     \
  template <typename T1, typename T2>                                         \
  inline std::string* name##Impl(const T1& v1, const T2& v2,                  \
                                 const char* exprtext) {                      \
    if (__builtin_expect(!!(v1 op v2), 1)) return nullptr;                    \
    return MakeCheckOpString(v1, v2, exprtext);                               \
  }                                                                           \
  inline std::string* name##Impl(int v1, int v2, const char* exprtext) {      \
    return name##Impl<int, int>(v1, v2, exprtext);                            \
  }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
LV_DEFINE_CHECK_OP_IMPL(Check_EQ, ==)
LV_DEFINE_CHECK_OP_IMPL(Check_NE, !=)
LV_DEFINE_CHECK_OP_IMPL(Check_LE, <=)
LV_DEFINE_CHECK_OP_IMPL(Check_LT, <)
LV_DEFINE_CHECK_OP_IMPL(Check_GE, >=)
LV_DEFINE_CHECK_OP_IMPL(Check_GT, >)
#pragma GCC diagnostic pop
#undef LV_DEFINE_CHECK_OP_IMPL

// Holds the failure text of a comparison check (null when it passed).
struct CheckOpString {
  explicit CheckOpString(std::string* str) : str_(str) {}
  explicit operator bool() const { return __builtin_expect(str_ != nullptr, 0); }
  std::string* str_;
};

[[noreturn]] void CheckNotNullFailed(const char* file, int line, const char* name);

template <typename T>
T CheckNotNull(const char* file, int line, const char* name, T&& t) {
  if (t == nullptr) CheckNotNullFailed(file, line, name);
  return std::forward<T>(t);
}

// ---- rate limiting ----------------------------------------------------------

// One per LOG_FIRST_N statement: true while fewer than n calls returned true
// (concurrent callers may pass the limit by the number that read the same
// count at once).
struct LogFirstNState {
  bool ShouldLog(int n);
  int32_t counter = 0;
};

// One per LOG_EVERY_N_SEC statement: true at most once per interval of
// `seconds`, measured on the cycle clock.
struct LogEveryNSecState {
  bool ShouldLog(double seconds);
  int32_t calls = 0;
  int64_t next_cycles = 0;
};

// ---- process-wide state ------------------------------------------------------

// Text of the first FATAL message of the process (at most 510 bytes, a
// newline, a NUL); written once.
extern char fatal_message_buffer[512];

// 1: stack frame lines carry a symbol column ("(unknown)" when none is found).
extern int32_t symbolize_stack_frames;

// ---- stack traces and helpers ---------------------------------------------

// A writer receives NUL-terminated text and its argument.
using Writer = void (*)(const char* text, void* arg);
void WriteToStderrKeepErrno(const char* text, void* arg);  // fd 2, errno kept
void WriteToOstream(const char* text, void* arg);          // arg: std::ostream*
void WriteToString(const char* text, void* arg);           // arg: std::string*

// Up to 32 frames of the caller's stack (after skipping `skip` more), one line
// "    @ <pc>  <symbol>\n" per frame.
void DumpStackTrace(int skip, Writer writer, void* arg);
// A "PC: @ <pc>  <symbol>" line for pc (when not null), then the frames.
void DumpStackTraceFromPc(const void* pc, const void* const* frames, int count,
                          Writer writer, void* arg);
// "Stack trace:\n" followed by the frame lines of the caller's stack.
std::string CurrentStackTraceText();
// "--- Memory map: ---" and one line per executable file mapping of the
// process (every mapping with the flag dump_all_mappings).
void DumpMemoryMap(Writer writer, void* arg);

// The system's text for an error number, or "Unknown error <n>"; errno kept.
std::string ErrnoText(int error);

// ---- hooks registered with Abseil's raw logging at load ----------------------

void RawLogToLogMessage(absl::LogSeverity severity, const char* file, int line,
                        const std::string& message);
bool RawLogPrefixHook(absl::LogSeverity severity, const char* file, int line, char** buffer,
                      int* size);
void RawLogAbortHook(const char* file, int line, const char* buffer_start,
                     const char* prefix_end, const char* buffer_end);

}  // namespace logging_internal
}  // namespace base

// printf-style formatting into a new string / appended to *out. A failed
// format leaves *out unchanged.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void StringAppendF(std::string* out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void StringAppendV(std::string* out, const char* format, va_list ap);

// ---- macros -----------------------------------------------------------------

#define LV_LOG_INFO ::base::logging_internal::LogMessage(__FILE__, __LINE__, 0)
#define LV_LOG_WARNING ::base::logging_internal::LogMessage(__FILE__, __LINE__, 1)
#define LV_LOG_ERROR ::base::logging_internal::LogMessage(__FILE__, __LINE__, 2)
#define LV_LOG_FATAL ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
#define LV_LOG_QFATAL ::base::logging_internal::LogMessageQuietFatal(__FILE__, __LINE__)

// LOG(QFATAL) ends the process with _exit(1) and no stack trace.
#define LOG(severity) LV_LOG_##severity
#define PLOG(severity) LV_LOG_##severity.WithErrnoSuffix()

#define LOG_IF(severity, condition) \
  !(condition) ? (void)0 : ::base::logging_internal::LogMessageVoidify() & LOG(severity)

#define LV_VLOG_SITE()                                          \
  ([]() -> int32_t* {                                           \
    static int32_t site = static_cast<int32_t>(0x80000000u);    \
    return &site;                                               \
  }())

#define VLOG_IS_ON(verboselevel) \
  ::base::VLogIsOn(LV_VLOG_SITE(), (verboselevel), __FILE__)

#define VLOG(verboselevel)                                                  \
  !VLOG_IS_ON(verboselevel)                                                 \
      ? (void)0                                                             \
      : ::base::logging_internal::LogMessageVoidify() &                     \
            ::base::logging_internal::LogMessage(__FILE__, __LINE__, 0)     \
                .WithVerbosity(verboselevel)

#define CHECK(condition)                                          \
  __builtin_expect(!!(condition), 1)                              \
      ? (void)0                                                   \
      : ::base::logging_internal::LogMessageVoidify() &           \
            ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__) \
                .AppendCheckFailure(#condition)

#define LV_CHECK_OP(name, op, val1, val2)                                      \
  while (::base::logging_internal::CheckOpString _result{                      \
      ::base::logging_internal::Check_##name##Impl((val1), (val2),             \
                                                   #val1 " " #op " " #val2)})  \
  ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)                \
      .AppendCheckFailure(*_result.str_)

#define CHECK_EQ(val1, val2) LV_CHECK_OP(EQ, ==, val1, val2)
#define CHECK_NE(val1, val2) LV_CHECK_OP(NE, !=, val1, val2)
#define CHECK_LE(val1, val2) LV_CHECK_OP(LE, <=, val1, val2)
#define CHECK_LT(val1, val2) LV_CHECK_OP(LT, <, val1, val2)
#define CHECK_GE(val1, val2) LV_CHECK_OP(GE, >=, val1, val2)
#define CHECK_GT(val1, val2) LV_CHECK_OP(GT, >, val1, val2)

#define CHECK_NOTNULL(val) \
  ::base::logging_internal::CheckNotNull(__FILE__, __LINE__, #val, (val))

#define LOG_FIRST_N(severity, n)                                          \
  !([]() -> ::base::logging_internal::LogFirstNState& {                   \
    static ::base::logging_internal::LogFirstNState state;                \
    return state;                                                         \
  }().ShouldLog(n))                                                       \
      ? (void)0                                                           \
      : ::base::logging_internal::LogMessageVoidify() & LOG(severity)

#define LOG_EVERY_N_SEC(severity, seconds)                                \
  !([]() -> ::base::logging_internal::LogEveryNSecState& {                \
    static ::base::logging_internal::LogEveryNSecState state;             \
    return state;                                                         \
  }().ShouldLog(seconds))                                                 \
      ? (void)0                                                           \
      : ::base::logging_internal::LogMessageVoidify() & LOG(severity)

#ifdef NDEBUG
#define DCHECK(condition) \
  while (false) CHECK(condition)
#define DCHECK_EQ(a, b) while (false) CHECK_EQ(a, b)
#define DCHECK_NE(a, b) while (false) CHECK_NE(a, b)
#define DCHECK_LE(a, b) while (false) CHECK_LE(a, b)
#define DCHECK_LT(a, b) while (false) CHECK_LT(a, b)
#define DCHECK_GE(a, b) while (false) CHECK_GE(a, b)
#define DCHECK_GT(a, b) while (false) CHECK_GT(a, b)
#else
#define DCHECK(condition) CHECK(condition)
#define DCHECK_EQ(a, b) CHECK_EQ(a, b)
#define DCHECK_NE(a, b) CHECK_NE(a, b)
#define DCHECK_LE(a, b) CHECK_LE(a, b)
#define DCHECK_LT(a, b) CHECK_LT(a, b)
#define DCHECK_GE(a, b) CHECK_GE(a, b)
#define DCHECK_GT(a, b) CHECK_GT(a, b)
#endif

#endif  // BASE_LOGGING_H_
