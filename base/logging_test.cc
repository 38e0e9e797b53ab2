/*
 * Tests the logging module through what it emits: Android log lines recorded by
 * ScopedAndroidLogCapture, the standard error copy captured through gtest, and the strings
 * returned by the check, stack trace, memory map and formatting helpers. Fatal paths run as death
 * tests, whose child processes may abort or exit freely. Several tests change process-wide
 * settings (verbose levels, min_log_level, the host minimum priority, the Android sink,
 * symbolize_stack_frames). Most of them set the value back before their assertions, so a failing
 * assertion cannot leave it changed for later tests.
 */
#include "base/logging.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/abseil_internal.h"
#include "absl/flags/flag.h"
#include "absl/strings/match.h"
#include "base/base_flags.h"
#include "base/process_exiting.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/android/log.h"
#include "platform/android/testing/log_capture.h"

namespace {

using base::logging_internal::LogMessage;
using platform::ScopedAndroidLogCapture;
using ::testing::HasSubstr;

// In death-test children: copies every Android log line to standard error
// as "ANDROID<priority>:<text>", so the order of both outputs can be checked.
void EchoAndroidLogToStderr() {
  // The sink replaces normal Android output and writes straight to fd 2. Each Android line
  // therefore lands in standard error between the logger's own writes, as "ANDROID7:..." for
  // FATAL, so a death test can check the order of both outputs.
  platform::SetAndroidLogSink([](int priority, const char*, const char* text) {
    const std::string line = "ANDROID" + std::to_string(priority) + ":" + text;
    (void)!write(2, line.data(), line.size());
  });
}

// Here(507) gives "logging_test.cc:507", the base-name-and-line prefix the logger puts on each
// line.
std::string Here(int line) { return "logging_test.cc:" + std::to_string(line); }

// Whole-text match with a POSIX extended regular expression.
bool FullMatch(const std::string& text, const std::string& pattern) {
  // MatchesRegex must match the whole text, so patterns need no anchors.
  return testing::Value(text, testing::MatchesRegex(pattern));
}

// ---- lines and priorities ----------------------------------------------------

TEST(LoggingTest, AndroidLineCarriesPriorityTagBaseNameAndLine) {
  struct Case {
    int severity;
    int priority;
  };
  // Out-of-range severities: above FATAL is ERROR, below INFO is INFO.
  const Case cases[] = {{0, 4}, {1, 5}, {2, 6}, {7, 6}, {-1, 4}};
  for (const Case& c : cases) {
    ScopedAndroidLogCapture capture;
    // The temporary LogMessage is destroyed at the end of this statement, which writes the line;
    // hence the line number is taken one line later as __LINE__ - 1.
    LogMessage(__FILE__, __LINE__, c.severity) << "text " << 42;
    const int line = __LINE__ - 1;
    ASSERT_EQ(capture.lines().size(), 1u) << c.severity;
    EXPECT_EQ(capture.lines()[0].priority, c.priority) << c.severity;
    EXPECT_EQ(capture.lines()[0].tag, "native");
    EXPECT_EQ(capture.lines()[0].text, Here(line) + " text 42\n");
  }
}

TEST(LoggingTest, MacrosUseTheirSeverity) {
  ScopedAndroidLogCapture capture;
  LOG(INFO) << "i";
  LOG(WARNING) << "w";
  LOG(ERROR) << "e";
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.lines()[0].priority, 4);
  EXPECT_EQ(capture.lines()[1].priority, 5);
  EXPECT_EQ(capture.lines()[2].priority, 6);
}

TEST(LoggingTest, VerboseLevelsMapToDebugAndVerbosePriorities) {
  // With level 2 for this module, VLOG(3) is dropped. VLOG(0) prints as INFO (4), VLOG(1) as 3 and
  // VLOG(2) as 2, so three lines are expected.
  base::SetVLOGLevel("logging_test", 2);
  ScopedAndroidLogCapture capture;
  VLOG(0) << "zero";
  VLOG(1) << "one";
  VLOG(2) << "two";
  VLOG(3) << "three";
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.lines()[0].priority, 4);
  EXPECT_EQ(capture.lines()[1].priority, 3);
  EXPECT_EQ(capture.lines()[2].priority, 2);
  EXPECT_THAT(capture.lines()[2].text, HasSubstr(" two\n"));
}

TEST(LoggingTest, StderrCopyHasSeverityDateTimeThreadAndLocation) {
  const struct {
    int severity;
    char letter;
  } cases[] = {{0, 'I'}, {1, 'W'}, {2, 'E'}, {9, 'E'}};
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    LogMessage(__FILE__, __LINE__, c.severity) << "copy";
    const int line = __LINE__ - 1;
    const std::string err = testing::internal::GetCapturedStderr();
    // The pattern is the letter, mmdd, the time with microseconds, a thread id padded to at least
    // seven characters, then the location.
    EXPECT_TRUE(FullMatch(err, std::string(1, c.letter) +
                                   "[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{6} [ 0-9]{6}[0-9]+ " +
                                   Here(line) + "\\] copy\n"))
        << err;
  }
}

TEST(LoggingTest, StderrPrefixIsEmptyForLineMinusOne) {
  testing::internal::CaptureStderr();
  // Line -1 suppresses the whole prefix, leaving only the text and the newline.
  LogMessage("x/y.cc", -1, 1) << "bare";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "bare\n");
}

enum class Mode : int32_t { kOne = 1, kSeven = 7 };
enum class Small : uint8_t { kThree = 3, kSixtyFive = 65 };

TEST(LoggingTest, StreamFormatsAndNullText) {
  ScopedAndroidLogCapture capture;
  const char* null_text = nullptr;
  char* null_mutable = nullptr;
  // A null char* takes the const char* overload and prints "(null)". The expected text shows bools
  // as words and hex with a 0x base, so std::hex turns 255 into "0xff".
  LOG(INFO) << true << " " << std::hex << 255 << " " << null_text << " " << null_mutable;
  // Each statement has a fresh stream, so the std::hex above does not carry over and 12u prints
  // "12". uint64_t{1} << 40 is two insertions, "1" then "40", giving "140". Small::kSixtyFive
  // prints 65 rather than a character because of the promotion.
  LOG(INFO) << Mode::kSeven << " " << 12u << " " << uint64_t{1} << 40 << " "
            << Small::kSixtyFive;
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_THAT(capture.lines()[0].text, HasSubstr(" true 0xff (null) (null)\n"));
  EXPECT_THAT(capture.lines()[1].text, HasSubstr(" 7 12 140 65\n"));
}

TEST(LoggingTest, VectorsPrintSpaceSeparatedUpToHundredElements) {
  std::vector<int> hundred(100, 7);
  std::vector<std::string> more(101, "s");
  std::string expected_hundred = "7";
  for (int i = 1; i < 100; ++i) expected_hundred += " 7";
  std::string expected_more = "s";
  for (int i = 1; i < 100; ++i) expected_more += " s";
  // 101 elements print the first 100 followed by " ...", while exactly 100 print with no marker.
  expected_more += " ...";

  ScopedAndroidLogCapture capture;
  LOG(INFO) << hundred;
  LOG(INFO) << more;
  // An empty vector writes nothing, so the brackets end up adjacent.
  LOG(INFO) << "[" << std::vector<int>() << "]";
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_THAT(capture.lines()[0].text, HasSubstr(" " + expected_hundred + "\n"));
  EXPECT_THAT(capture.lines()[1].text, HasSubstr(" " + expected_more + "\n"));
  EXPECT_THAT(capture.lines()[2].text, HasSubstr(" []\n"));
}

TEST(LoggingTest, ErrnoIsKeptAndPlogAppendsItsText) {
  ScopedAndroidLogCapture capture;
  // PLOG(ERROR) with errno 2 must append ": <system text> [2]" and leave errno at 2 afterwards.
  errno = 2;
  PLOG(ERROR) << "open failed";
  EXPECT_EQ(errno, 2);
  errno = 77;
  LOG(WARNING) << "plain";
  EXPECT_EQ(errno, 77);
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_THAT(capture.lines()[0].text,
              HasSubstr(" open failed: " + base::logging_internal::ErrnoText(2) + " [2]\n"));
  EXPECT_THAT(capture.lines()[0].text, HasSubstr("No such file or directory"));
}

TEST(LoggingTest, ErrnoTextNamesUnknownErrors) {
  errno = 5;
  // 99999 has no system text, so the fallback wording is used, and errno set before the call must
  // survive it.
  EXPECT_EQ(base::logging_internal::ErrnoText(99999), "Unknown error 99999");
  EXPECT_EQ(errno, 5);
}

TEST(LoggingTest, MinLogLevelDropsLowerSeverities) {
  // With level 2, INFO and WARNING are dropped. The flag is reset before any assertion, so a
  // failure cannot leave later tests filtered.
  absl::SetFlag(&FLAGS_min_log_level, 2);
  ScopedAndroidLogCapture capture;
  LOG(INFO) << "dropped";
  LOG(WARNING) << "dropped";
  LOG(ERROR) << "kept";
  absl::SetFlag(&FLAGS_min_log_level, 0);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_THAT(capture.lines()[0].text, HasSubstr(" kept\n"));
}

// The host's minimum priority keeps lower lines off standard error only:
// every line still reaches the Android log; errors are copied unless the
// minimum is 7 (fatal lines only).
TEST(LoggingTest, HostMinimumPriorityFiltersOnlyTheStderrCopy) {
  // Level 1 lets VLOG(1) produce a priority 3 line, so all four priorities are tried.
  base::SetVLOGLevel("logging_test", 1);
  const struct {
    int min_priority;
    const char* copied;
  } kCases[] = {{2, "IVWE"}, {4, "IWE"}, {5, "WE"}, {6, "E"}, {7, ""}, {0, "IVWE"}};
  for (const auto& c : kCases) {
    platform::SetHostLogMinPriority(c.min_priority);
    ScopedAndroidLogCapture capture;
    testing::internal::CaptureStderr();
    LOG(INFO) << "I";
    VLOG(1) << "V";
    LOG(WARNING) << "W";
    LOG(ERROR) << "E";
    const std::string err = testing::internal::GetCapturedStderr();
    // Set back before the assertions below, for the same reason as the min_log_level reset above.
    platform::SetHostLogMinPriority(2);
    std::string copied;
    for (const char* text : {"] I\n", "] V\n", "] W\n", "] E\n"}) {
      // text[2] is the letter after "] ", which records which severities reached standard error.
      if (absl::StrContains(err, text)) copied += text[2];
    }
    EXPECT_EQ(copied, c.copied) << c.min_priority;
    EXPECT_EQ(capture.lines().size(), 4u);
  }
  base::SetVLOGLevel("logging_test", 0);
}

// A line that cannot be put together (here the Android log throws
// std::bad_alloc) is written bare to standard error only where the line
// itself would have been shown.
TEST(LoggingTest, BareFallbackLineFollowsTheHostMinimumPriority) {
  // A sink that throws makes the line fail to be put together. The previous sink is kept so it can
  // be restored at the end.
  const platform::AndroidLogSink previous =
      platform::SetAndroidLogSink([](int, const char*, const char*) { throw std::bad_alloc(); });
  const struct {
    int min_priority;
    const char* copied;
  } kCases[] = {{2, "IWE"}, {5, "WE"}, {7, ""}};
  for (const auto& c : kCases) {
    platform::SetHostLogMinPriority(c.min_priority);
    testing::internal::CaptureStderr();
    LOG(INFO) << "bare I";
    LOG(WARNING) << "bare W";
    LOG(ERROR) << "bare E";
    const std::string err = testing::internal::GetCapturedStderr();
    platform::SetHostLogMinPriority(2);
    std::string copied;
    for (const char* text : {"bare I\n", "bare W\n", "bare E\n"}) {
      // text[5] is the letter after "bare ".
      if (absl::StrContains(err, text)) copied += text[5];
    }
    EXPECT_EQ(copied, c.copied) << c.min_priority;
  }
  platform::SetAndroidLogSink(previous);
}

// ---- rate limiting -------------------------------------------------------------

TEST(LoggingTest, LogFirstNLetsTheFirstNThrough) {
  ScopedAndroidLogCapture capture;
  // Over five iterations, only i = 0, 1 and 2 pass, so the third and last line carries "n2".
  for (int i = 0; i < 5; ++i) LOG_FIRST_N(INFO, 3) << "n" << i;
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_THAT(capture.lines()[2].text, HasSubstr(" n2\n"));
}

TEST(LoggingTest, LogEveryNSecLetsOneThroughPerInterval) {
  ScopedAndroidLogCapture capture;
  // With a 60-second interval, the first call passes and the four that follow at once fall in the
  // same interval.
  for (int i = 0; i < 5; ++i) LOG_EVERY_N_SEC(INFO, 60) << "tick";
  EXPECT_EQ(capture.lines().size(), 1u);

  base::logging_internal::LogEveryNSecState state;
  // A fresh state passes its first call, before any interval has been set.
  EXPECT_TRUE(state.ShouldLog(0.0));
  // A zero interval still needs the cycle clock to move past the last call.
  bool again = false;
  // Up to 1000 calls give the cycle clock time to move past the previous call's mark.
  for (int i = 0; i < 1000 && !again; ++i) again = state.ShouldLog(0.0);
  EXPECT_TRUE(again);
  EXPECT_GE(state.calls, 2);
}

// ---- comparison checks -------------------------------------------------------

std::string CheckText(std::string* result) {
  // Takes ownership of the string a Check_*Impl returns, so it is freed; a null result, meaning
  // the check held, becomes "passed".
  std::unique_ptr<std::string> owned(result);
  return owned ? *owned : "passed";
}

enum Color : int32_t { kRed = 1, kBlue = 4 };

TEST(CheckOpTest, ComparisonsFollowArithmeticConversions) {
  using namespace base::logging_internal;
  const unsigned int one_u = 1;
  const size_t zero_size = 0;
  const int64_t big = int64_t{1} << 32;
  const uint64_t five = 5;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // int vs unsigned compares unsigned: -1 is not below 1u.
  EXPECT_EQ(CheckText(Check_LTImpl(-1, one_u, "a < b")), "a < b (-1 vs. 1)");
  // Both sides equal 4294967295 after conversion, so the check holds.
  EXPECT_EQ(CheckText(Check_EQImpl(-1, 0xffffffffu, "a == b")), "passed");
  // -1 becomes the largest size_t, so 0 >= -1 fails.
  EXPECT_EQ(CheckText(Check_GEImpl(zero_size, -1, "a >= b")), "a >= b (0 vs. -1)");
  EXPECT_EQ(CheckText(Check_GTImpl(five, -1, "a > b")), "a > b (5 vs. -1)");
  // 64-bit operands are compared in 64 bits.
  EXPECT_EQ(CheckText(Check_EQImpl(big, 0, "a == b")), "a == b (4294967296 vs. 0)");
  EXPECT_EQ(CheckText(Check_GTImpl(big, 1, "a > b")), "passed");
  EXPECT_EQ(CheckText(Check_EQImpl(zero_size, uint64_t{0}, "a == b")), "passed");
  // A NaN fails every ordered check.
  EXPECT_EQ(CheckText(Check_GEImpl(nan, 0.0, "x >= y")), "x >= y (nan vs. 0)");
  EXPECT_EQ(CheckText(Check_LTImpl(nan, 1.0, "x < y")), "x < y (nan vs. 1)");
  // 1.5f converts exactly to the double 1.5, so the check holds.
  EXPECT_EQ(CheckText(Check_GEImpl(1.5f, 1.5, "x >= y")), "passed");
}

TEST(CheckOpTest, ValuePrinters) {
  using namespace base::logging_internal;
  const unsigned char a = 65, high = 200;
  // The character printers show a printable value quoted, as 'A' for 65. Other values appear as
  // "<type> value N", as for 200.
  EXPECT_EQ(CheckText(Check_LEImpl(high, a, "a <= b")),
            "a <= b (unsigned char value 200 vs. 'A')");
  // '\n' is not printable, so it appears as "char value 10".
  EXPECT_EQ(CheckText(Check_EQImpl('x', '\n', "c == d")), "c == d ('x' vs. char value 10)");
  EXPECT_EQ(CheckText(Check_EQImpl(kRed, kBlue, "e == f")), "e == f (1 vs. 4)");
  // NE on equal values fails, and both sides print as the enum's integer.
  EXPECT_EQ(CheckText(Check_NEImpl(kRed, kRed, "e != f")), "e != f (1 vs. 1)");
  EXPECT_EQ(CheckText(Check_EQImpl(Small::kThree, Small::kSixtyFive, "g == h")),
            "g == h (3 vs. 65)");
  int value = 0;
  int* pointer = &value;
  // The pointer prints in hex, and nullptr has its own printer that writes "nullptr".
  const std::string with_null = CheckText(Check_EQImpl(pointer, nullptr, "p == nullptr"));
  EXPECT_TRUE(FullMatch(with_null, "p == nullptr \\(0x[0-9a-f]+ vs\\. nullptr\\)")) << with_null;
  // A string_view and a std::string compare by content.
  EXPECT_EQ(CheckText(Check_EQImpl(absl::string_view("ab"), std::string("ac"), "s == t")),
            "s == t (ab vs. ac)");
  EXPECT_EQ(CheckText(Check_EQImpl(absl::string_view("ab"), std::string("ab"), "s == t")),
            "passed");
  const char* null_text = nullptr;
  // The conditional yields the const char* "y", which prints as text.
  EXPECT_EQ(CheckText(Check_EQImpl(std::string("x"), null_text ? null_text : "y", "u == v")),
            "u == v (x vs. y)");
}

TEST(CheckOpTest, PassingChecksDoNotLog) {
  ScopedAndroidLogCapture capture;
  int a = 3;
  CHECK(a == 3);
  CHECK_EQ(a, 3);
  CHECK_NE(a, 4);
  CHECK_LT(a, 4);
  CHECK_LE(a, 3);
  CHECK_GT(a, 2);
  CHECK_GE(a, 3);
  int* p = &a;
  // CHECK_NOTNULL yields its argument, so it can be used inside an expression.
  EXPECT_EQ(CHECK_NOTNULL(p), &a);
  EXPECT_TRUE(capture.lines().empty());
}

// ---- fatal messages --------------------------------------------------------

// Frame lines of a trace; the sanitizer build keeps frame pointers, so
// Abseil's stack walk finds frames there.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kFrameLines = "(    @ +0x[0-9a-f]+  [^\n]+\n)+$";
#else
// Without frame pointers, the walk may find no frames, so zero frame lines are accepted here. The
// sanitizer pattern above requires at least one.
constexpr const char* kFrameLines = "(    @ +0x[0-9a-f]+  [^\n]+\n)*$";
#endif

TEST(LoggingDeathTest, FatalWritesLinesInOrderThenTraceThenAborts) {
  // The LOG(FATAL) below sits four lines further down; its line number appears in both outputs.
  const int line = __LINE__ + 4;
  // The expected order is the Android line, the Android "terminating." line, the standard error
  // copy with the F letter, the trace header and the frames.
  EXPECT_DEATH(
      {
        EchoAndroidLogToStderr();
        LOG(FATAL) << "fatal boom";
      },
      "^ANDROID7:" + Here(line) + " fatal boom\n" + "ANDROID7:terminating\\.\n" +
          "F[0-9]{4} [0-9:.]+ +[0-9]+ " + Here(line) + "\\] fatal boom\n" +
          "\\*\\*\\* Check failure stack trace: \\*\\*\\*\n" + kFrameLines);
}

TEST(LoggingDeathTest, CheckTexts) {
  int a = 3, b = 4;
  // The condition text is followed by a space and then any streamed extra text; a bare CHECK still
  // keeps that trailing space.
  EXPECT_DEATH(CHECK_EQ(a, b) << "extra", "\\] Check failed: a == b \\(3 vs\\. 4\\) extra\n");
  EXPECT_DEATH(CHECK(a > b), "\\] Check failed: a > b \n");
  // A NaN operand fails CHECK_GE and takes the process down.
  EXPECT_DEATH(CHECK_GE(std::nanf(""), 0.0), "Check failed: std::nanf\\(\"\"\\) >= 0\\.0 ");
}

TEST(LoggingDeathTest, CheckNotNullReportsTheCallersLine) {
  int* output = nullptr;
  // The failure must carry this test's line, where CHECK_NOTNULL is written, in both the Android
  // line and the standard error line.
  const int line = __LINE__ + 4;
  EXPECT_DEATH(
      {
        EchoAndroidLogToStderr();
        CHECK_NOTNULL(output);
      },
      "ANDROID7:" + Here(line) + " Check failed: 'output' Must be non-null \n(.|\n)*" +
          Here(line) + "\\] Check failed: 'output' Must be non-null \n");
}

TEST(LoggingDeathTest, QuietFatalExitsWithoutTrace) {
  // QFATAL exits with code 1, and its output ends right after the message, with no stack trace.
  EXPECT_EXIT(LOG(QFATAL) << "quiet end", testing::ExitedWithCode(1), "\\] quiet end\n$");
}

TEST(LoggingDeathTest, FatalBelowMinLogLevelAbortsSilently) {
  // A min_log_level above FATAL keeps the message from being written, yet the process still aborts
  // and prints nothing.
  EXPECT_EXIT(
      {
        absl::SetFlag(&FLAGS_min_log_level, 4);
        LOG(FATAL) << "hidden";
      },
      testing::KilledBySignal(SIGABRT), "^$");
}

// Runs as the SIGABRT handler. It uses only write and _exit, and exit code 3 shows that the abort
// came after the buffer was filled.
void PrintFatalBufferAndExit(int) {
  const char* open = "BUFFER[";
  (void)!write(2, open, strlen(open));
  (void)!write(2, base::logging_internal::fatal_message_buffer,
               strlen(base::logging_internal::fatal_message_buffer));
  (void)!write(2, "]", 1);
  _exit(3);
}

TEST(LoggingDeathTest, FirstFatalTextIsKeptCutTo510Bytes) {
  // 600 characters are cut to 510 and followed by a newline.
  EXPECT_EXIT(
      {
        signal(SIGABRT, PrintFatalBufferAndExit);
        LOG(FATAL) << std::string(600, 'x');
      },
      testing::ExitedWithCode(3), "BUFFER\\[x{510}\n\\]");
  // Text that already ends in a newline gets no second one.
  EXPECT_EXIT(
      {
        signal(SIGABRT, PrintFatalBufferAndExit);
        LOG(FATAL) << "ends in newline\n";
      },
      testing::ExitedWithCode(3), "BUFFER\\[ends in newline\n\\]");
}

TEST(LoggingDeathTest, OnlyTheFirstFatalMessageFillsTheBuffer) {
  // The first severity-3 LogMessage constructed claims the first-fatal slot. It is never flushed,
  // so the buffer stays empty even after the later LOG(FATAL).
  EXPECT_EXIT(
      {
        signal(SIGABRT, PrintFatalBufferAndExit);
        // Constructed first: claims the first-fatal mark but is never flushed.
        new LogMessage(__FILE__, __LINE__, 3);
        LOG(FATAL) << "second";
      },
      testing::ExitedWithCode(3), "BUFFER\\[\\]");
}

TEST(LoggingDeathTest, FatalMessageMarksTheProcessAsExiting) {
  // Exit code 4 only if ProcessExiting was false before and true once a severity-3 message had
  // been constructed.
  EXPECT_EXIT(
      {
        const bool before = ProcessExiting();
        new LogMessage(__FILE__, __LINE__, 3);  // constructed, never flushed
        _exit(!before && ProcessExiting() ? 4 : 5);
      },
      testing::ExitedWithCode(4), "");
}

// ---- raw logging hooks ----------------------------------------------------------

TEST(RawLoggingTest, RawLogLinesCarryThePrefix) {
  testing::internal::CaptureStderr();
  // Raw lines get a prefix from RawLogPrefixHook: date fields of zeros, the same thread and
  // location fields, then "RAW: ".
  ABSL_RAW_LOG(WARNING, "raw %d", 7);
  const int line = __LINE__ - 1;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(FullMatch(err, "W0000 00:00:[0-9]+\\.[0-9]{6} [ 0-9]{6}[0-9]+ " + Here(line) +
                                 "\\] RAW: raw 7\n"))
      << err;
}

TEST(RawLoggingTest, PrefixHookLeavesBufferWhenPrefixDoesNotFit) {
  // A 16-byte buffer cannot hold the prefix, so the hook writes nothing and moves neither cursor
  // nor size.
  char buffer[16];
  char* cursor = buffer;
  int size = sizeof(buffer);
  EXPECT_TRUE(base::logging_internal::RawLogPrefixHook(absl::LogSeverity::kInfo, "a/b\\c.cc",
                                                       5, &cursor, &size));
  EXPECT_EQ(cursor, buffer);
  EXPECT_EQ(size, 16);

  char large[200];
  cursor = large;
  size = sizeof(large);
  // The base name is taken after either kind of separator, so "a/b\\c.cc" appears as "c.cc". size
  // drops by exactly the prefix length written.
  base::logging_internal::RawLogPrefixHook(absl::LogSeverity::kError, "a/b\\c.cc", 5, &cursor,
                                           &size);
  const std::string prefix(large, cursor);
  EXPECT_EQ(size, 200 - static_cast<int>(prefix.size()));
  EXPECT_TRUE(FullMatch(prefix, "E0000 00:00:[0-9]+\\.[0-9]{6} [ 0-9]{6}[0-9]+ c\\.cc:5\\] RAW: "))
      << prefix;
}

TEST(RawLoggingTest, InternalLogGoesThroughLogMessage) {
  ScopedAndroidLogCapture capture;
  // Abseil's internal log becomes an ordinary LogMessage: WARNING gives priority 5, and the path
  // is cut to its base name.
  base::abseil::InternalLog(absl::LogSeverity::kWarning,
                                                    "some/dir/inner.cc", 12, "from abseil");
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].priority, 5);
  EXPECT_EQ(capture.lines()[0].text, "inner.cc:12 from abseil\n");
}

// The abort hook dumps the stack before aborting; Debian's Abseil libraries
// carry no frame pointers, so the walk from inside them may find no frames.
TEST(RawLoggingDeathTest, RawFatalAborts) {
  // The output must begin with the F prefix. The frame lines that may follow are not checked.
  EXPECT_EXIT(ABSL_RAW_LOG(FATAL, "raw end"), testing::KilledBySignal(SIGABRT),
              "^F0000 00:00:[0-9]+\\.[0-9]{6} +[0-9]+ logging_test\\.cc:[0-9]+\\] RAW: raw end\n");
}

// ---- stack traces and memory map -------------------------------------------------

TEST(StackTraceTest, FrameLinesAndSymbolColumnSwitch) {
  // The trace header is followed by the frame lines for this call stack.
  const std::string text = base::logging_internal::CurrentStackTraceText();
  EXPECT_TRUE(FullMatch(text, std::string("Stack trace:\n") + kFrameLines)) << text;

  const void* frames[2] = {reinterpret_cast<const void*>(0x1234),
                           reinterpret_cast<const void*>(0x5678)};
  std::string out;
  // One PC and one frame at made-up addresses, padded in hex; no symbol is found for them, so each
  // gets "(unknown)".
  base::logging_internal::DumpStackTraceFromPc(frames[0], frames + 1, 1,
                                               base::logging_internal::WriteToString, &out);
  EXPECT_EQ(out, "PC: @     0x1234  (unknown)\n    @     0x5678  (unknown)\n");

  // With 0, the symbol column is left off. The value is set back to 1 right after the call, before
  // the check.
  base::logging_internal::symbolize_stack_frames = 0;
  out.clear();
  base::logging_internal::DumpStackTraceFromPc(frames[0], frames + 1, 1,
                                               base::logging_internal::WriteToString, &out);
  base::logging_internal::symbolize_stack_frames = 1;
  EXPECT_EQ(out, "PC: @     0x1234\n    @     0x5678\n");
}

TEST(MemoryMapTest, BuildPrefixIsPrintedOncePerChange) {
  // Files sit below a directory named out-opt, so the dump treats <dir>/out-opt as the build and
  // shows them as "$build/...".
  char directory_template[] = "/tmp/lv_mapsXXXXXX";
  const char* directory = mkdtemp(directory_template);
  ASSERT_NE(directory, nullptr);
  const std::string build = std::string(directory) + "/out-opt";
  const std::string lib_dir = build + "/lib";
  ASSERT_EQ(mkdir(build.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(lib_dir.c_str(), 0700), 0);
  const std::string file = lib_dir + "/code.bin";
  const long page = sysconf(_SC_PAGESIZE);
  int fd = open(file.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // Two pages let the same file be mapped twice, at offset 0 and at offset page.
  ASSERT_EQ(ftruncate(fd, 2 * page), 0);
  // PROT_EXEC gives the mappings an x permission, so the default filter keeps them.
  void* first = mmap(nullptr, page, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
  void* second = mmap(nullptr, page, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, page);
  close(fd);
  // Some systems refuse executable file mappings; the test is skipped there.
  if (first == MAP_FAILED || second == MAP_FAILED) GTEST_SKIP() << "no executable mappings";

  std::string out;
  // The dump is taken while the mappings exist. The files are removed before any assertion, so a
  // failure leaves nothing behind.
  base::logging_internal::DumpMemoryMap(base::logging_internal::WriteToString, &out);
  munmap(first, page);
  munmap(second, page);
  unlink(file.c_str());
  rmdir(lib_dir.c_str());
  rmdir(build.c_str());
  rmdir(directory);

  EXPECT_EQ(out.rfind("--- Memory map: ---\n", 0), 0u);
  const std::string build_line = "  build=" + build + "\n";
  const size_t at = out.find(build_line);
  ASSERT_NE(at, std::string::npos) << out;
  // Both mappings share one build, so the build line is expected exactly once.
  EXPECT_EQ(out.find(build_line, at + 1), std::string::npos) << out;
  const std::string at_zero = ": $build/lib/code.bin\n";
  // The second mapping's offset is one page, so with 4096-byte pages it ends in "(@1000)".
  const std::string at_page = ": $build/lib/code.bin (@" + StringPrintf("%lx", page) + ")\n";
  EXPECT_NE(out.find(at_zero), std::string::npos) << out;
  EXPECT_NE(out.find(at_page), std::string::npos) << out;
  // Non-executable and anonymous mappings are left out by default.
  EXPECT_EQ(out.find("[heap]"), std::string::npos);
}

// ---- string formatting -----------------------------------------------------------

TEST(StringPrintfTest, FormatsAppendsAndTakesTheSecondPass) {
  EXPECT_EQ(StringPrintf("%d-%s", 7, "x"), "7-x");
  std::string out = "a";
  StringAppendF(&out, "%c%03d", 'b', 5);
  EXPECT_EQ(out, "ab005");
  // Results of 1023, 1024 and 5000 characters must all come back whole, both as a new string and
  // appended after existing text.
  for (size_t length : {1023u, 1024u, 5000u}) {
    const std::string long_text(length, 'q');
    EXPECT_EQ(StringPrintf("%s", long_text.c_str()), long_text) << length;
    std::string appended = "pre";
    StringAppendF(&appended, "%s", long_text.c_str());
    EXPECT_EQ(appended, "pre" + long_text) << length;
  }
}

TEST(StringPrintfTest, FailedFormatLeavesOutputUnchanged) {
  std::string out = "keep";
  // %ls cannot convert a lone 0xD800 into a multibyte sequence, so formatting fails and out must
  // keep its old text.
  const wchar_t bad[] = {static_cast<wchar_t>(0xD800), 0};
  StringAppendF(&out, "%ls", bad);
  EXPECT_EQ(out, "keep");
}

}  // namespace
