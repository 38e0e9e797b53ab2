#include "platform/android/log.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& SinkMutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

AndroidLogSink& Sink() {
  static AndroidLogSink* sink = new AndroidLogSink;
  return *sink;
}

}  // namespace

AndroidLogSink SetAndroidLogSink(AndroidLogSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  std::swap(Sink(), sink);
  return sink;
}

}  // namespace platform

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
  platform::AndroidLogSink sink;
  {
    std::lock_guard<std::mutex> lock(platform::SinkMutex());
    sink = platform::Sink();
  }
  if (sink) sink(prio, tag ? tag : "", text ? text : "");
  return 1;
}
