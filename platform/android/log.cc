/*
 * Holds the process-wide log sink and the host minimum priority. __android_log_write copies the
 * sink under the mutex and calls the copy after the lock is released, so a sink may itself log or
 * swap sinks without deadlocking.
 */
#include "platform/android/log.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// The mutex and the sink are heap-allocated and never freed, so logging during static destruction
// still finds them.
std::mutex& SinkMutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

std::atomic<int> host_min_priority{2};

AndroidLogSink& Sink() {
  static AndroidLogSink* sink = new AndroidLogSink;
  return *sink;
}

}  // namespace

// The swap leaves the previous sink in the parameter, which is then returned.
AndroidLogSink SetAndroidLogSink(AndroidLogSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  std::swap(Sink(), sink);
  return sink;
}

void SetHostLogMinPriority(int priority) {
  host_min_priority.store(std::clamp(priority, 2, 7), std::memory_order_relaxed);
}

int HostLogMinPriority() { return host_min_priority.load(std::memory_order_relaxed); }

}  // namespace platform

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
  platform::AndroidLogSink sink;
  {
    std::lock_guard<std::mutex> lock(platform::SinkMutex());
    sink = platform::Sink();
  }
  // An empty sink drops the line. A null tag or text is passed on as "".
  if (sink) sink(prio, tag ? tag : "", text ? text : "");
  return 1;
}
