// Captures every Android log line written while it lives and puts back the
// sink that was installed before it (tests read what the library logged;
// tools take a refusal's reason from it). Lines written from other threads
// while the owner reads them are not guarded against.
#ifndef PLATFORM_ANDROID_LOG_CAPTURE_H_
#define PLATFORM_ANDROID_LOG_CAPTURE_H_

#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "platform/android/log.h"

namespace platform {

class ScopedAndroidLogCapture {
 public:
  ScopedAndroidLogCapture()
      : previous_(SetAndroidLogSink([this](int priority, const char* tag, const char* text) {
          lines_.push_back({priority, tag, text});
        })) {}
  ~ScopedAndroidLogCapture() { SetAndroidLogSink(std::move(previous_)); }
  ScopedAndroidLogCapture(const ScopedAndroidLogCapture&) = delete;
  ScopedAndroidLogCapture& operator=(const ScopedAndroidLogCapture&) = delete;

  const std::vector<AndroidLogLine>& lines() const { return lines_; }

  // The texts of all lines, joined with nothing between them.
  std::string AllText() const {
    std::string all;
    for (const AndroidLogLine& line : lines_) all += line.text;
    return all;
  }

  // How many lines contain `needle`.
  int CountContaining(absl::string_view needle) const {
    int n = 0;
    for (const AndroidLogLine& line : lines_) n += absl::StrContains(line.text, needle);
    return n;
  }

 private:
  std::vector<AndroidLogLine> lines_;
  AndroidLogSink previous_;
};

}  // namespace platform

#endif  // PLATFORM_ANDROID_LOG_CAPTURE_H_
