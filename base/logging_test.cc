#include "base/logging.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/android/log.h"

namespace {

TEST(LoggingTest, InfoLineReachesAndroidLog) {
  std::vector<platform::AndroidLogLine> lines;
  platform::SetAndroidLogSink([&](int p, const char* tag, const char* text) {
    lines.push_back({p, tag, text});
  });
  LOG(INFO) << "hello " << 42;
  const int line = __LINE__ - 1;
  platform::SetAndroidLogSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, 4);
  EXPECT_EQ(lines[0].tag, "native");
  EXPECT_EQ(lines[0].text, "logging_test.cc:" + std::to_string(line) + " hello 42\n");
}

TEST(LoggingDeathTest, CheckEqFailureText) {
  int a = 3, b = 4;
  EXPECT_DEATH(CHECK_EQ(a, b), "Check failed: a == b \\(3 vs. 4\\) ");
}

}  // namespace
