#include "base/logging.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "absl/base/internal/cycleclock.h"
#include "absl/debugging/stacktrace.h"
#include "absl/debugging/symbolize.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "platform/android/log.h"

namespace absl {
namespace logging_internal {

struct LogMessageData {
  const char* full_filename;
  const char* base_filename;
  int line;
  bool prefix = true;
  int severity;
  int verbosity = -1;
  absl::Time timestamp;
  struct tm local_time;
  absl::string_view message;
  bool flushed = false;
  bool first_fatal = false;
  bool quiet = false;
  bool errno_suffix = false;
};

namespace {

bool stderr_copy = true;
int stderr_threshold = 2;
int min_log_level = 0;
std::atomic<bool> first_fatal_claimed{false};
char fatal_message_buffer[512];
thread_local bool log_reentry_flag = false;

const char* BaseName(const char* file) {
  if (file == nullptr) return "";
  const char* slash = strrchr(file, '/');
  return slash ? slash + 1 : file;
}

}  // namespace

const char* SeverityName(int severity) {
  switch (severity) {
    case 0: return "INFO";
    case 1: return "WARNING";
    case 2: return "ERROR";
    case 3: return "FATAL";
    default: return "UNKNOWN";
  }
}

LogMessage::MessageStreamBuffer::int_type LogMessage::MessageStreamBuffer::overflow(
    int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    text_->push_back(traits_type::to_char_type(c));
  }
  return traits_type::not_eof(c);
}

std::streamsize LogMessage::MessageStreamBuffer::xsputn(const char* s, std::streamsize n) {
  text_->append(s, static_cast<size_t>(n));
  return n;
}

LogMessage::LogMessage(const char* file, int line) : LogMessage(file, line, INFO) {}

LogMessage::LogMessage(const char* file, int line, int severity)
    : saved_errno_(errno), data_(new LogMessageData), buffer_(&text_), stream_(&buffer_) {
  if (severity < 0) severity = 0;
  if (severity > 3) severity = 2;
  data_->full_filename = file;
  data_->base_filename = BaseName(file);
  data_->line = line;
  data_->severity = severity;
  data_->timestamp = absl::Now();
  time_t secs = absl::ToTimeT(data_->timestamp);
  localtime_r(&secs, &data_->local_time);
  stream_.setf(std::ios_base::boolalpha | std::ios_base::showbase);
  if (severity == FATAL) {
    data_->first_fatal = !first_fatal_claimed.exchange(true);
  }
}

LogMessage::~LogMessage() {
  Flush();
  int e = saved_errno_;
  data_.reset();
  errno = e;
}

LogMessage& LogMessage::operator<<(const char* value) {
  if (value == nullptr) {
    stream_ << "(null)";
  } else {
    stream_ << value;
  }
  return *this;
}

LogMessage& LogMessage::operator<<(const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) stream_ << ' ';
    stream_ << values[i];
  }
  return *this;
}

LogMessage& LogMessage::operator<<(const std::vector<int>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) stream_ << ' ';
    stream_ << values[i];
  }
  return *this;
}

LogMessage& LogMessage::WithVerbosity(int level) {
  data_->verbosity = level < 0 ? 0 : level;
  return *this;
}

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
  stream_ << "Check failed: " << condition << " ";
  return *this;
}

void LogMessage::SetQuiet() { data_->quiet = true; }

void LogMessage::Flush() {
  if (data_->flushed) return;
  if (data_->severity < min_log_level) return;
  if (data_->errno_suffix) {
    stream_ << ": " << ErrnoText(saved_errno_) << " [" << saved_errno_ << "]";
  }
  data_->message = text_;

  int priority;
  switch (data_->severity) {
    case WARNING: priority = 5; break;
    case ERROR: priority = 6; break;
    case FATAL: priority = 7; break;
    default:
      priority = data_->verbosity >= 2 ? 2 : (data_->verbosity == 1 ? 3 : 4);
  }
  std::string android_line = std::string(data_->base_filename) + ":" +
                             std::to_string(data_->line) + " " + text_ + "\n";
  __android_log_write(priority, "native", android_line.c_str());
  if (data_->severity == FATAL) __android_log_write(7, "native", "terminating.\n");

  if (stderr_copy || data_->severity >= stderr_threshold) {
    std::string prefix;
    if (data_->line != -1) {
      const struct tm& t = data_->local_time;
      int64_t usec = absl::ToUnixMicros(data_->timestamp) % 1000000;
      if (usec < 0) usec += 1000000;
      char buf[128];
      snprintf(buf, sizeof(buf), "%c%02d%02d %02d:%02d:%02d.%06ld %7u %s:%d] ",
               SeverityName(data_->severity)[0], t.tm_mon + 1, t.tm_mday, t.tm_hour,
               t.tm_min, t.tm_sec, static_cast<long>(usec),
               static_cast<unsigned>(syscall(SYS_gettid)), data_->base_filename,
               data_->line);
      prefix = buf;
    }
    fprintf(stderr, "%s%s\n", prefix.c_str(), text_.c_str());
  }

  if (log_reentry_flag) {
    WriteToStderrKeepErrno(text_.c_str(), nullptr);
    return;
  }
  log_reentry_flag = true;
  if (data_->severity == FATAL) {
    if (data_->first_fatal) {
      size_t n = text_.size() < 510 ? text_.size() : 510;
      memcpy(fatal_message_buffer, text_.data(), n);
      if (n == 0 || fatal_message_buffer[n - 1] != '\n') fatal_message_buffer[n++] = '\n';
      fatal_message_buffer[n] = '\0';
    }
    if (data_->quiet) _exit(1);
    WriteToStderrKeepErrno("*** Check failure stack trace: ***\n", nullptr);
    DumpStackTrace(0, WriteToStderrKeepErrno, nullptr);
    log_reentry_flag = false;
    abort();
  }
  log_reentry_flag = false;
  data_->flushed = true;
}

LogMessageFatal::LogMessageFatal(const char* file, int line) : LogMessage(file, line, FATAL) {}

LogMessageFatal::~LogMessageFatal() {
  Flush();
  abort();
}

LogMessageQuietFatal::LogMessageQuietFatal(const char* file, int line)
    : LogMessage(file, line, FATAL) {
  SetQuiet();
}

LogMessageQuietFatal::~LogMessageQuietFatal() {
  Flush();
  _exit(1);
}

void MakeCheckOpValueString(std::ostream* os, char v) {
  if (v >= 32 && v <= 126) {
    *os << "'" << v << "'";
  } else {
    *os << "char value " << static_cast<int>(v);
  }
}

void MakeCheckOpValueString(std::ostream* os, signed char v) {
  if (v >= 32 && v <= 126) {
    *os << "'" << v << "'";
  } else {
    *os << "signed char value " << static_cast<int>(v);
  }
}

void MakeCheckOpValueString(std::ostream* os, unsigned char v) {
  if (v >= 32 && v <= 126) {
    *os << "'" << v << "'";
  } else {
    *os << "unsigned char value " << static_cast<int>(v);
  }
}

void MakeCheckOpValueString(std::ostream* os, std::nullptr_t) { *os << "nullptr"; }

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
  return new std::string(stream_->str());
}

void CheckNotNullFailed(const char* file, int line, const char* name) {
  LogMessageFatal message(__FILE__, __LINE__);
  message.AtLocation(file, line)
      .AppendCheckFailure(std::string("'") + (name ? name : "(null)") + "' Must be non-null");
}

bool LogFirstNState::ShouldLog(int n) {
  if (counter >= n) return false;
  ++counter;
  return true;
}

bool LogEveryNSecState::ShouldLog(double seconds) {
  __atomic_add_fetch(&calls, 1, __ATOMIC_RELAXED);
  const int64_t now = absl::base_internal::CycleClock::Now();
  int64_t next = __atomic_load_n(&next_cycles, __ATOMIC_RELAXED);
  while (next < now) {
    const int64_t candidate =
        now + static_cast<int64_t>(seconds * absl::base_internal::CycleClock::Frequency());
    if (__atomic_compare_exchange_n(&next_cycles, &next, candidate, false, __ATOMIC_RELAXED,
                                    __ATOMIC_RELAXED)) {
      return true;
    }
  }
  return false;
}

void WriteToStderrKeepErrno(const char* text, void*) {
  int e = errno;
  size_t len = strlen(text);
  while (len > 0) {
    ssize_t n = write(2, text, len);
    if (n <= 0) break;
    text += n;
    len -= static_cast<size_t>(n);
  }
  errno = e;
}

void WriteToOstream(const char* text, void* arg) { *static_cast<std::ostream*>(arg) << text; }

void WriteToString(const char* text, void* arg) { static_cast<std::string*>(arg)->append(text); }

namespace {

void WriteFrame(const char* prefix, const void* pc, Writer writer, void* arg) {
  char symbol[1024];
  const char* name = "(unknown)";
  if (absl::Symbolize(reinterpret_cast<const char*>(pc) - 1, symbol, sizeof(symbol)) ||
      absl::Symbolize(pc, symbol, sizeof(symbol))) {
    name = symbol;
  }
  char line[1024];
  snprintf(line, sizeof(line), "%s@ %*p  %s\n", prefix, 10, pc, name);
  writer(line, arg);
}

}  // namespace

void DumpStackTrace(int skip, Writer writer, void* arg) {
  void* frames[32];
  int depth = absl::GetStackTrace(frames, 32, skip + 1);
  for (int i = 0; i < depth; ++i) WriteFrame("    ", frames[i], writer, arg);
}

void DumpStackTraceFromPc(const void* pc, const void* const* frames, int count, Writer writer,
                          void* arg) {
  if (pc != nullptr) WriteFrame("PC: ", pc, writer, arg);
  for (int i = 0; i < count; ++i) WriteFrame("    ", frames[i], writer, arg);
}

std::string CurrentStackTraceText() {
  std::string out = "Stack trace:\n";
  DumpStackTrace(1, WriteToString, &out);
  return out;
}

void DumpMemoryMap(Writer writer, void* arg) {
  // Completed with the process maps iterator of the system-information module.
  (void)writer;
  (void)arg;
}

std::string ErrnoText(int error) {
  int saved = errno;
  char buf[100];
  buf[0] = '\0';
  std::string result;
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  const char* text = strerror_r(error, buf, sizeof(buf));
  if (text != nullptr && text[0] != '\0') result = text;
#else
  if (strerror_r(error, buf, sizeof(buf)) == 0 && buf[0] != '\0') result = buf;
#endif
  if (result.empty()) {
    snprintf(buf, sizeof(buf), "Unknown error %d", error);
    result = buf;
  }
  errno = saved;
  return result;
}

}  // namespace logging_internal
}  // namespace absl

void StringAppendV(std::string* out, const char* format, va_list ap) {
  char space[1024];
  va_list backup;
  va_copy(backup, ap);
  int result = vsnprintf(space, sizeof(space), format, backup);
  va_end(backup);
  if (result < 0) return;
  if (result < static_cast<int>(sizeof(space))) {
    out->append(space, static_cast<size_t>(result));
    return;
  }
  const size_t old_size = out->size();
  out->resize(old_size + static_cast<size_t>(result) + 1);
  va_copy(backup, ap);
  int second = vsnprintf(&(*out)[old_size], static_cast<size_t>(result) + 1, format, backup);
  va_end(backup);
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
  StringAppendV(&result, format, ap);
  va_end(ap);
  return result;
}

void StringAppendF(std::string* out, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(out, format, ap);
  va_end(ap);
}
