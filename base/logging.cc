/*
 * Implements the logging library. A LogMessage gathers text into a string through its own stream
 * buffer, and its destructor flushes it once to the Android log and, depending on severity and
 * host priority, to standard error with a time, thread and location prefix. Fatal messages mark
 * the process as exiting, save the first fatal text in fatal_message_buffer, then dump a stack
 * trace and abort, or exit quietly. The file also builds CHECK_op messages, keeps the counters for
 * rate-limited logging, writes stack traces through a writer callback, and formats errno text and
 * printf-style strings. At load it routes Abseil's internal and raw logs here.
 */
#include "base/logging.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "base/abseil_internal.h"
#include "absl/debugging/stacktrace.h"
#include "absl/debugging/symbolize.h"
#include "absl/flags/flag.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/base_flags.h"
#include "base/harbecinit.h"
#include "base/process_exiting.h"
#include "platform/android/log.h"
#include "util/gtl/container_printing.h"

namespace base {
namespace logging_internal {

struct LogMessageData {
  const char* full_filename;
  const char* base_filename;
  int line;
  bool prefix = true;
  int severity;
  // -1 means no VLOG level; AndroidPriority then maps an INFO line to priority 4.
  int verbosity = -1;
  absl::Time timestamp;
  struct tm local_time;
  absl::string_view message;
  bool flushed = false;
  // Set for only one fatal message in the process, the one that fills fatal_message_buffer.
  bool first_fatal = false;
  // A quiet fatal ends with _exit(1) and prints no stack trace.
  bool quiet = false;
  bool errno_suffix = false;
};

// 512 bytes holds the 510-byte limit plus an added '\n' and the terminating NUL.
char fatal_message_buffer[512];
// 0 prints frame addresses only; any other value looks up symbol names.
int32_t symbolize_stack_frames = 1;

namespace {

constexpr const char* kAndroidTag = "native";
constexpr size_t kFatalMessageLimit = 510;
constexpr int kMaxStackFrames = 32;

bool stderr_copy = false;  // Switched on at load.
const int stderr_threshold = 2;
// exchange returns the previous value, so exactly one fatal message, across all threads, sees
// false and claims first_fatal.
std::atomic<bool> first_fatal_claimed{false};
// Per-thread, so a log statement reached while this thread finishes a message is detected without
// locking.
thread_local bool log_reentry_flag = false;

const char* BaseName(const char* file) {
  if (file == nullptr) return "";
  const char* slash = strrchr(file, '/');
  return slash ? slash + 1 : file;
}

// Out-of-range severities are clamped: negative ones become INFO and any above FATAL become ERROR.
int ClampSeverity(int severity) {
  if (severity < 0) return INFO;
  if (severity > FATAL) return ERROR;
  return severity;
}

// The kernel thread id, shown in the standard-error prefix.
unsigned ThreadId() { return static_cast<unsigned>(syscall(SYS_gettid)); }

// Android log priorities: WARNING 5, ERROR 6, FATAL 7. Other lines get 2 at verbosity 2 or more, 3
// at verbosity 1, and 4 otherwise.
int AndroidPriority(int severity, int verbosity) {
  switch (severity) {
    case WARNING: return 5;
    case ERROR: return 6;
    case FATAL: return 7;
    default: return verbosity >= 2 ? 2 : (verbosity == 1 ? 3 : 4);
  }
}

// Whether a line of this severity is logged at all.
bool Logged(int severity) { return severity >= absl::GetFlag(FLAGS_min_log_level); }

// Whether a logged line is copied to standard error. On the host, the copy
// of a line below the host's minimum priority is left out
// (platform/android/log.h); errors are copied unless the minimum is above
// them, fatal lines always.
bool CopiedToStderr(int severity, int verbosity) {
  // Because stderr_copy is switched on at load, any logged line qualifies when its Android
  // priority reaches the host minimum.
  return (stderr_copy || severity >= stderr_threshold) &&
         AndroidPriority(severity, verbosity) >= platform::HostLogMinPriority();
}

}  // namespace

const char* SeverityName(int severity) {
  switch (severity) {
    case INFO: return "INFO";
    case WARNING: return "WARNING";
    case ERROR: return "ERROR";
    case FATAL: return "FATAL";
    default: return "UNKNOWN";
  }
}

// ---- message ------------------------------------------------------------------

LogMessage::MessageStreamBuffer::int_type LogMessage::MessageStreamBuffer::overflow(
    int_type c) {
  // overflow is also called with eof to flush; then nothing is appended, and not_eof reports
  // success.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    text_->push_back(traits_type::to_char_type(c));
  }
  return traits_type::not_eof(c);
}

std::streamsize LogMessage::MessageStreamBuffer::xsputn(const char* s, std::streamsize n) {
  // Bulk writes go straight into the message text.
  text_->append(s, static_cast<size_t>(n));
  return n;
}

LogMessage::LogMessage(const char* file, int line) : LogMessage(file, line, INFO) {}

LogMessage::LogMessage(const char* file, int line, int severity)
    : saved_errno_(errno), data_(new LogMessageData), buffer_(&text_), stream_(&buffer_) {
  data_->full_filename = file;
  data_->base_filename = BaseName(file);
  data_->line = line;
  data_->severity = ClampSeverity(severity);
  data_->timestamp = absl::Now();
  const time_t seconds = absl::ToTimeT(data_->timestamp);
  localtime_r(&seconds, &data_->local_time);
  // Streamed bools print as true/false, and hex numbers print with their 0x.
  stream_.setf(std::ios_base::boolalpha | std::ios_base::showbase);
  if (data_->severity == FATAL) {
    ::SetProcessExiting();
    // The process is marked as exiting as soon as a fatal message is built, before its text is
    // written.
    data_->first_fatal = !first_fatal_claimed.exchange(true);
  }
}

LogMessage::~LogMessage() {
  // Putting the line together may fail for want of memory; a destructor
  // must not throw, so the bare text is written instead where the line
  // would have been shown.
  try {
    // The flushed flag keeps a message already flushed from being written twice; for a fatal
    // message, Flush does not return.
    Flush();
  } catch (...) {
    const LogMessageData& data = *data_;
    if (Logged(data.severity) && CopiedToStderr(data.severity, data.verbosity)) {
      WriteToStderrKeepErrno(text_.c_str(), nullptr);
      WriteToStderrKeepErrno("\n", nullptr);
    }
    // The fallback still ends the process for a fatal message.
    if (data.severity == FATAL) abort();
  }
  // errno is restored after the message data is freed, so freeing cannot leave a different value
  // behind.
  const int saved = saved_errno_;
  data_.reset();
  errno = saved;
}

LogMessage& LogMessage::operator<<(const char* value) {
  // Streaming a null char pointer is undefined, so it prints "(null)".
  stream_ << (value != nullptr ? value : "(null)");
  return *this;
}

LogMessage& LogMessage::operator<<(const std::vector<std::string>& values) {
  gtl::StreamSequence(stream_, values.begin(), values.end());
  return *this;
}

LogMessage& LogMessage::operator<<(const std::vector<int>& values) {
  gtl::StreamSequence(stream_, values.begin(), values.end());
  return *this;
}

LogMessage& LogMessage::WithVerbosity(int level) {
  // Negative levels are clamped to 0.
  data_->verbosity = level < 0 ? 0 : level;
  return *this;
}

// Lets CHECK_NOTNULL and the raw-log hook report their caller's file and line instead of this
// file's.
LogMessage& LogMessage::AtLocation(const char* file, int line) {
  data_->full_filename = file;
  data_->base_filename = BaseName(file);
  data_->line = line;
  return *this;
}

LogMessage& LogMessage::WithErrnoSuffix() {
  data_->errno_suffix = true;
  return *this;
}

LogMessage& LogMessage::AppendCheckFailure(absl::string_view condition) {
  // For example "Check failed: x > 0 ", followed by any streamed text.
  stream_ << "Check failed: " << condition << " ";
  return *this;
}

void LogMessage::SetQuiet() { data_->quiet = true; }

void LogMessage::Flush() {
  LogMessageData& data = *data_;
  // A line below min_log_level returns without setting flushed, so a fatal one is ended only by
  // the fatal subclasses' destructors or the caller.
  if (data.flushed) return;
  if (!Logged(data.severity)) return;
  if (data.errno_suffix) {
    // The text becomes, for example, "...: No such file or directory [2]".
    stream_ << ": " << ErrnoText(saved_errno_) << " [" << saved_errno_ << "]";
  }
  // message views text_ and is valid only while this message lives.
  data.message = text_;

  // The Android line is "basename:line text\n" and has no time prefix.
  const std::string android_line = std::string(data.base_filename) + ":" +
                                   std::to_string(data.line) + " " + text_ + "\n";
  const int priority = AndroidPriority(data.severity, data.verbosity);
  __android_log_write(priority, kAndroidTag, android_line.c_str());
  if (data.severity == FATAL) __android_log_write(7, kAndroidTag, "terminating.\n");

  if (CopiedToStderr(data.severity, data.verbosity)) {
    char prefix[256] = "";
    // A line of -1 suppresses the prefix.
    if (data.line != -1) {
      const struct tm& t = data.local_time;
      // The sub-second part, in microseconds: the timestamp minus its whole seconds.
      const int64_t micros = absl::ToInt64Microseconds(
          data.timestamp - absl::FromTimeT(absl::ToTimeT(data.timestamp)));
      // The prefix holds the severity's initial, month and day, the time to microseconds, the
      // thread id right-aligned in 7 columns, and the base name and line.
      snprintf(prefix, sizeof(prefix), "%c%02d%02d %02d:%02d:%02d.%06ld %7u %s:%d] ",
               SeverityName(data.severity)[0], t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
               t.tm_sec, static_cast<long>(micros), ThreadId(), data.base_filename, data.line);
    }
    fprintf(stderr, "%s%s\n", prefix, text_.c_str());
  }

  // Final stage. A log statement reached from inside it (on this thread) only
  // gets its bare text written.
  if (log_reentry_flag) {
    WriteToStderrKeepErrno(text_.c_str(), nullptr);
    return;
  }
  log_reentry_flag = true;
  if (data.severity == FATAL) {
    if (data.first_fatal) {
      // At most 510 bytes are kept. For example, a 600-byte text keeps 510 bytes, gets '\n' at
      // index 510 and NUL at 511; an empty text becomes just "\n".
      size_t n = text_.size() < kFatalMessageLimit ? text_.size() : kFatalMessageLimit;
      memcpy(fatal_message_buffer, text_.data(), n);
      if (n == 0 || fatal_message_buffer[n - 1] != '\n') fatal_message_buffer[n++] = '\n';
      fatal_message_buffer[n] = '\0';
    }
    // _exit skips the stack trace, exit handlers and abort.
    if (data.quiet) _exit(1);
    WriteToStderrKeepErrno("*** Check failure stack trace: ***\n", nullptr);
    DumpStackTrace(0, WriteToStderrKeepErrno, nullptr);
    log_reentry_flag = false;
    abort();
  }
  log_reentry_flag = false;
  // Only a non-fatal line gets here, since a fatal one has already exited or aborted.
  data.flushed = true;
}

LogMessageFatal::LogMessageFatal(const char* file, int line) : LogMessage(file, line, FATAL) {}

LogMessageFatal::~LogMessageFatal() {
  // Flush returns without ending the process when the line is below min_log_level or is written
  // from within logging, so abort here ends the process in every case.
  Flush();
  abort();
}

LogMessageQuietFatal::LogMessageQuietFatal(const char* file, int line)
    : LogMessage(file, line, FATAL) {
  SetQuiet();
}

LogMessageQuietFatal::~LogMessageQuietFatal() {
  Flush();
  // Same as above, ending with _exit(1) instead of abort.
  _exit(1);
}

// ---- checks -------------------------------------------------------------------

namespace {

// Printable ASCII 32..126 is shown quoted, as 'a'; anything else is shown by number, as "char
// value 10".
void PrintCharValue(std::ostream* os, int value, char as_char, const char* kind) {
  if (value >= 32 && value <= 126) {
    *os << "'" << as_char << "'";
  } else {
    *os << kind << " value " << value;
  }
}

}  // namespace

void MakeCheckOpValueString(std::ostream* os, char v) {
  PrintCharValue(os, static_cast<int>(v), v, "char");
}

void MakeCheckOpValueString(std::ostream* os, signed char v) {
  // Widened to int, so a negative value prints as, for example, "signed char value -1".
  PrintCharValue(os, static_cast<int>(v), static_cast<char>(v), "signed char");
}

void MakeCheckOpValueString(std::ostream* os, unsigned char v) {
  // Widened to int without sign, so 200 prints as "unsigned char value 200".
  PrintCharValue(os, static_cast<int>(v), static_cast<char>(v), "unsigned char");
}

void MakeCheckOpValueString(std::ostream* os, std::nullptr_t) { *os << "nullptr"; }

void MakeCheckOpValueString(std::ostream* os, const char* v) {
  *os << (v != nullptr ? v : "(null)");
}

void MakeCheckOpValueString(std::ostream* os, char* v) {
  MakeCheckOpValueString(os, static_cast<const char*>(v));
}

// Builds "exprtext (v1 vs. v2)": the caller writes v1 after construction, ForVar2 adds " vs. "
// before v2, and NewString closes the parenthesis.
CheckOpMessageBuilder::CheckOpMessageBuilder(const char* exprtext)
    : stream_(new std::ostringstream) {
  *stream_ << exprtext << " (";
}

CheckOpMessageBuilder::~CheckOpMessageBuilder() { delete stream_; }

std::ostream* CheckOpMessageBuilder::ForVar2() {
  *stream_ << " vs. ";
  return stream_;
}

std::string* CheckOpMessageBuilder::NewString() {
  *stream_ << ")";
  // The caller owns the returned string; the builder still deletes its own stream.
  return new std::string(stream_->str());
}

void CheckNotNullFailed(const char* file, int line, const char* name) {
  LogMessageFatal message(__FILE__, __LINE__);
  // The message ends the process in its destructor, after reading "Check failed: 'name' Must be
  // non-null " at the caller's location.
  message.AtLocation(file, line)
      .AppendCheckFailure(std::string("'") + (name ? name : "(null)") + "' Must be non-null");
}

// ---- rate limiting ------------------------------------------------------------

bool LogFirstNState::ShouldLog(int n) {
  // The counter rises only on calls that log; once it reaches n, every call returns false.
  if (__atomic_load_n(&counter, __ATOMIC_RELAXED) >= n) return false;
  __atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED);
  return true;
}

bool LogEveryNSecState::ShouldLog(double seconds) {
  // calls counts every call, whether it logs or not.
  __atomic_add_fetch(&calls, 1, __ATOMIC_RELAXED);
  const int64_t now = base::abseil::CycleClock::Now();
  int64_t next = __atomic_load_n(&next_cycles, __ATOMIC_RELAXED);
  // Among threads that find the deadline passed, only the one whose compare-exchange succeeds
  // logs. A failed exchange reloads next, and the loop ends once another thread has moved the
  // deadline past now. For example, 2 seconds at 1e9 cycles per second sets the deadline 2e9
  // cycles ahead.
  while (next < now) {
    const int64_t candidate =
        now + static_cast<int64_t>(seconds * base::abseil::CycleClock::Frequency());
    if (__atomic_compare_exchange_n(&next_cycles, &next, candidate, false, __ATOMIC_RELAXED,
                                    __ATOMIC_RELAXED)) {
      return true;
    }
  }
  return false;
}

// ---- writers and stack traces -------------------------------------------------

void WriteToStderrKeepErrno(const char* text, void*) {
  // errno is saved because write may change it, and the logging paths that call this must leave
  // the caller's errno intact.
  const int saved = errno;
  size_t len = strlen(text);
  while (len > 0) {
    const ssize_t n = write(2, text, len);
    // Interrupted writes are retried; any other error or zero-byte write stops and drops the rest
    // of the text.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text += n;
    len -= static_cast<size_t>(n);
  }
  errno = saved;
}

// Writer for DumpStackTrace; arg must point to a std::ostream.
void WriteToOstream(const char* text, void* arg) { *static_cast<std::ostream*>(arg) << text; }

// Writer for DumpStackTrace; arg must point to a std::string.
void WriteToString(const char* text, void* arg) { static_cast<std::string*>(arg)->append(text); }

namespace {

void WriteFrame(const char* prefix, const void* pc, Writer writer, void* arg) {
  if (symbolize_stack_frames == 0) {
    char line[100];
    // Addresses are padded to 10 columns so the frames line up.
    snprintf(line, sizeof(line), "%s@ %*p\n", prefix, 10, pc);
    writer(line, arg);
    return;
  }
  char symbol[1024];
  const char* name = "(unknown)";
  // A return address points just past its call, which may lie in the next function, so pc - 1 is
  // looked up first and pc itself second.
  if (absl::Symbolize(static_cast<const char*>(pc) - 1, symbol, sizeof(symbol)) ||
      absl::Symbolize(pc, symbol, sizeof(symbol))) {
    name = symbol;
  }
  char line[1024];
  snprintf(line, sizeof(line), "%s@ %*p  %s\n", prefix, 10, pc, name);
  writer(line, arg);
}

}  // namespace

void DumpStackTrace(int skip, Writer writer, void* arg) {
  void* frames[kMaxStackFrames];
  // skip + 1 also leaves out this function's own frame; at most 32 frames are shown.
  const int depth = absl::GetStackTrace(frames, kMaxStackFrames, skip + 1);
  for (int i = 0; i < depth; ++i) WriteFrame("    ", frames[i], writer, arg);
}

void DumpStackTraceFromPc(const void* pc, const void* const* frames, int count, Writer writer,
                          void* arg) {
  // A null pc prints the frames only, without a "PC: " line.
  if (pc != nullptr) WriteFrame("PC: ", pc, writer, arg);
  for (int i = 0; i < count; ++i) WriteFrame("    ", frames[i], writer, arg);
}

std::string CurrentStackTraceText() {
  std::string out = "Stack trace:\n";
  // Skipping 1 leaves out this function's frame as well.
  DumpStackTrace(1, WriteToString, &out);
  return out;
}

// ---- errno text -----------------------------------------------------------------

std::string ErrnoText(int error) {
  const int saved = errno;
  char buffer[100];
  buffer[0] = '\0';
  std::string result;
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  // The GNU version returns a pointer to the text, which may not be buffer; the POSIX version
  // returns 0 and fills buffer.
  const char* text = strerror_r(error, buffer, sizeof(buffer));
  if (text != nullptr && text[0] != '\0') result = text;
#else
  if (strerror_r(error, buffer, sizeof(buffer)) == 0 && buffer[0] != '\0') result = buffer;
#endif
  // An unknown code or a failed lookup gives, for example, "Unknown error 9999".
  if (result.empty()) {
    snprintf(buffer, sizeof(buffer), "Unknown error %d", error);
    result = buffer;
  }
  // strerror_r may set errno, so the caller's value is put back.
  errno = saved;
  return result;
}

// ---- raw logging hooks ------------------------------------------------------------

void RawLogToLogMessage(absl::LogSeverity severity, const char* file, int line,
                        const std::string& message) {
  {
    // The inner block makes the message flush in its destructor before the abort check below.
    LogMessage log_message(__FILE__, __LINE__, static_cast<int>(severity));
    log_message.AtLocation(file, line) << message;
  }
  // Abseil treats a FATAL internal log as not returning; a FATAL message below
  // min_log_level writes nothing, so end the process here as well.
  if (severity == absl::LogSeverity::kFatal) abort();
}

bool RawLogPrefixHook(absl::LogSeverity severity, const char* file, int line, char** buffer,
                      int* size) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  const char* base = file != nullptr ? file : "";
  // Both '/' and '\\' count as separators when taking the base name.
  for (const char* p = base; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  const int n = snprintf(*buffer, static_cast<size_t>(*size),
                         "%c%02d%02d %02d:%02d:%02d.%06ld %7u %s:%d] RAW: ",
                         SeverityName(static_cast<int>(severity))[0], 0, 0, 0, 0,
                         static_cast<int>(now.tv_sec), static_cast<long>(now.tv_usec),
                         ThreadId(), base, line);
  // The buffer and size advance only when the whole prefix fit; otherwise they stay as given.
  if (n >= 0 && n < *size) {
    *buffer += n;
    *size -= n;
  }
  // Returning true lets every raw log line through.
  return true;
}

void RawLogAbortHook(const char*, int, const char*, const char*, const char*) {
  // Skipping 1 leaves this hook out of the trace before the abort.
  DumpStackTrace(1, WriteToStderrKeepErrno, nullptr);
  abort();
}

namespace {

// Load-time set-up of the logging module: the standard-error copy and the
// raw-logging hooks. Abseil keeps the first registration of each hook.
const bool logging_module_ready = [] {
  // Runs during static initialisation, so from then on every logged line is a candidate for the
  // standard-error copy.
  stderr_copy = true;
  base::abseil::RegisterInternalLogFunction(&RawLogToLogMessage);
  return true;
}();

const bool raw_log_hooks_ready = [] {
  base::abseil::RegisterLogFilterAndPrefixHook(&RawLogPrefixHook);
  base::abseil::RegisterAbortHook(&RawLogAbortHook);
  return true;
}();

}  // namespace

}  // namespace logging_internal
}  // namespace base

// The "logging" module initialiser applies the vmodule setting. Nothing in
// this library runs module initialisers.
REGISTER_MODULE_INITIALIZER(logging, ::base::ParseVModuleSetting());

// ---- string formatting ----------------------------------------------------------------

void StringAppendV(std::string* out, const char* format, va_list ap) {
  char space[1024];
  va_list backup;
  va_copy(backup, ap);
  // vsnprintf consumes its va_list, so each attempt formats from a fresh copy and ap stays usable
  // for the second attempt.
  const int result = vsnprintf(space, sizeof(space), format, backup);
  va_end(backup);
  // On a formatting error nothing is appended.
  if (result < 0) return;
  // A result of 1024 or more did not fit, since the buffer also needs room for the NUL.
  if (result < static_cast<int>(sizeof(space))) {
    out->append(space, static_cast<size_t>(result));
    return;
  }
  const size_t old_size = out->size();
  // For a 1500-character result, out grows by 1501 bytes, the text is formatted in place, and the
  // size is then trimmed to old_size + 1500, dropping the NUL.
  out->resize(old_size + static_cast<size_t>(result) + 1);
  va_copy(backup, ap);
  const int second =
      vsnprintf(&(*out)[old_size], static_cast<size_t>(result) + 1, format, backup);
  va_end(backup);
  // A second result larger than the first is discarded, and out returns to its old size.
  if (second >= 0 && second <= result) {
    out->resize(old_size + static_cast<size_t>(second));
  } else {
    out->resize(old_size);
  }
}

std::string StringPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string result;
  // Formats into a fresh string; the same rules as StringAppendV apply.
  StringAppendV(&result, format, ap);
  va_end(ap);
  return result;
}

void StringAppendF(std::string* out, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // Appends to *out, keeping what it already holds.
  StringAppendV(out, format, ap);
  va_end(ap);
}
