// A small stand-in for the Android log on hosts that have none.
//
// __android_log_write keeps the Android signature: it receives a priority
// (2 verbose, 3 debug, 4 info, 5 warn, 6 error, 7 fatal), a tag and the text
// of one line. Here it hands every call to the installed sink; the default
// sink drops the line (the logging layer already copies each line to
// standard error). Tests install a capturing sink.
//
// The host's minimum priority decides which of the logging layer's
// standard-error copies are shown: a line below it is still written to the
// Android log (the sink) but not copied to standard error. The default, 2,
// shows every line; command-line programs raise it (the translator's Java
// command line through the system property kHostLogPriorityProperty, read
// when the JNI library is loaded, see host_log_property.h). Error lines (6)
// are shown unless the minimum is 7, fatal lines (7) always.
#ifndef PLATFORM_ANDROID_LOG_H_
#define PLATFORM_ANDROID_LOG_H_

#include <functional>
#include <string>

extern "C" int __android_log_write(int prio, const char* tag, const char* text);

namespace platform {

struct AndroidLogLine {
  int priority;
  std::string tag;
  std::string text;
};

using AndroidLogSink = std::function<void(int priority, const char* tag, const char* text)>;

// Installs `sink` for all later calls (an empty function restores the
// default). Returns the sink that was installed before.
AndroidLogSink SetAndroidLogSink(AndroidLogSink sink);

// Sets the host's minimum priority, clamped to 2..7.
void SetHostLogMinPriority(int priority);
int HostLogMinPriority();

// Sets the host's minimum priority while it lives and then puts back the
// one it found (a tool keeps a library call's lines off standard error).
class ScopedHostLogMinPriority {
 public:
  explicit ScopedHostLogMinPriority(int priority) : previous_(HostLogMinPriority()) {
    SetHostLogMinPriority(priority);
  }
  ~ScopedHostLogMinPriority() { SetHostLogMinPriority(previous_); }
  ScopedHostLogMinPriority(const ScopedHostLogMinPriority&) = delete;
  ScopedHostLogMinPriority& operator=(const ScopedHostLogMinPriority&) = delete;

 private:
  const int previous_;
};

}  // namespace platform

#endif  // PLATFORM_ANDROID_LOG_H_
