#include "base/protobuf_log.h"

#include <string>

#include "absl/strings/match.h"
#include "gtest/gtest.h"
#include "google/protobuf/stubs/logging.h"
#include "platform/android/log.h"
#include "platform/android/testing/log_capture.h"

namespace {

// protobuf's lines reach the Android log with the matching priority and
// protobuf's own file name; on standard error they obey the host's minimum
// priority like every other line, and none has protobuf's own prefix.
TEST(ProtobufLogTest, LinesGoThroughOurLogAtTheirSeverity) {
  base::RouteProtobufLog();
  base::RouteProtobufLog();  // a second call changes nothing
  const struct {
    int min_priority;
    bool shown;
  } kCases[] = {{2, true}, {7, false}};
  for (const auto& c : kCases) {
    platform::SetHostLogMinPriority(c.min_priority);
    platform::ScopedAndroidLogCapture capture;
    testing::internal::CaptureStderr();
    GOOGLE_LOG(WARNING) << "protobuf warning";
    GOOGLE_LOG(ERROR) << "protobuf error";
    const std::string err = testing::internal::GetCapturedStderr();
    platform::SetHostLogMinPriority(2);
    EXPECT_FALSE(absl::StrContains(err, "[libprotobuf")) << err;
    EXPECT_EQ(absl::StrContains(err, "] protobuf error"), c.shown) << err;
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].priority, 5);
    EXPECT_EQ(capture.lines()[1].priority, 6);
    EXPECT_TRUE(absl::StartsWith(capture.lines()[1].text, "protobuf_log_test.cc:"))
        << capture.lines()[1].text;
  }
}

}  // namespace
