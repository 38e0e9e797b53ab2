#include "nlp/preproc/internal/extended_preprocessor.h"

#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/fake_preproc_components_for_test.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "platform/android/testing/log_capture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using nlp_test::FakeCalls;

// Entries are Name/shortname, with options after a colon; the trailing comma adds an empty entry,
// which the build test shows is skipped.
constexpr char kSpecs[] =
    "PreprocFakeUpper/up,PreprocFakeSplit/split,PreprocFakeMark/mark:mark=!,"
    "PreprocFakeArbitrary/arb,PreprocFakeDrop/drop,";

// The rest of each captured line after `needle`, for the lines that hold it.
std::vector<std::string> Matching(const platform::ScopedAndroidLogCapture& capture,
                                  const std::string& needle) {
  // A line without the needle adds nothing, and only its first occurrence in a line counts.
  std::vector<std::string> found;
  for (const auto& line : capture.lines()) {
    const size_t at = line.text.find(needle);
    // Keeps only the text after the needle, so a log line ending right after it yields just "\n".
    if (at != std::string::npos) found.push_back(line.text.substr(at + needle.size()));
  }
  return found;
}

class ExtendedPreprocessorTest : public ::testing::Test {
 protected:
  // Members are built before the body runs, so clearing here drops the Init records made during
  // construction.
  ExtendedPreprocessorTest() : preprocessor_(kSpecs, "") { FakeCalls().clear(); }

  std::vector<std::string> Run(absl::string_view todo, absl::string_view text, bool* ok) {
    std::vector<nlp::Segment> segments;
    *ok = preprocessor_.Preprocess(ExtendedPreprocOptions(0), todo, text, &segments);
    std::vector<std::string> lines;
    for (const auto& segment : segments) lines.push_back(PreprocUtilities::SegmentToText(segment));
    return lines;
  }

  ExtendedPreprocessor preprocessor_;
};

TEST_F(ExtendedPreprocessorTest, RunsTheTodoListInOrder) {
  bool ok = false;
  // Trace: split turns "ab-cd" into ab and cd, up upper-cases all three tokens, and mark appends
  // "!" to EF, which SegmentToText prints after the token.
  EXPECT_THAT(Run("split:up:mark", "ab-cd ef", &ok), ElementsAre("AB CD EF !"));
  EXPECT_TRUE(ok);
  EXPECT_THAT(FakeCalls(), ElementsAre("split.Tokenize", "up.Tokenize", "mark.Annotate"));
}

TEST_F(ExtendedPreprocessorTest, SameIdTwiceRunsTwice) {
  bool ok = false;
  // Each occurrence runs the component again, so the last token gets two appended labels.
  EXPECT_THAT(Run("mark:mark", "a", &ok), ElementsAre("a ! !"));
  EXPECT_TRUE(ok);
}

TEST_F(ExtendedPreprocessorTest, TabSeparatedSegments) {
  bool ok = false;
  // A tab starts a new segment, so two tabs leave an empty middle segment that still renders as
  // "".
  EXPECT_THAT(Run("up", "a\t\tb c", &ok), ElementsAre("A", "", "B C"));
  EXPECT_TRUE(ok);
  // drop clears the segment vector; an empty result still counts as success.
  EXPECT_THAT(Run("drop", "a\tb", &ok), ElementsAre());
  EXPECT_TRUE(ok);
}

TEST_F(ExtendedPreprocessorTest, UnknownIdsFail) {
  platform::ScopedAndroidLogCapture capture;
  bool ok = true;
  // The empty ID between the colons stops the run after up; mark never runs, but the segments up
  // produced are still returned.
  EXPECT_THAT(Run("up::mark", "a", &ok), ElementsAre("A"));
  EXPECT_FALSE(ok);
  EXPECT_THAT(FakeCalls(), ElementsAre("up.Tokenize"));
  // The captured rest is only the newline, so the logged ID is empty.
  EXPECT_THAT(Matching(capture, "Could not find component with ID: "), ElementsAre("\n"));
  // The known-component list starts with arb, first by byte order of the short names rather than
  // by spec order, followed by a hex value.
  EXPECT_THAT(capture.AllText(), HasSubstr("List of known components: (arb, 0x"));
  Run("", "a", &ok);
  EXPECT_FALSE(ok);
}

TEST_F(ExtendedPreprocessorTest, TokenizingAfterAnnotatingFails) {
  platform::ScopedAndroidLogCapture capture;
  bool ok = true;
  Run("mark:up", "a", &ok);
  EXPECT_FALSE(ok);
  EXPECT_THAT(capture.AllText(),
              HasSubstr("Wrong order of components in: mark:up for component PreprocFakeUpper"));
  // The order check rejects up before it runs, so only mark's call is recorded.
  EXPECT_THAT(FakeCalls(), ElementsAre("mark.Annotate"));
}

TEST_F(ExtendedPreprocessorTest, ArbitraryComponentsTakeThePreviousMode) {
  bool ok = false;
  // The first arb, with nothing before it, runs as a tokenizer; each later arb takes the mode of
  // the component before it.
  Run("arb:up:arb:mark:arb", "a", &ok);
  EXPECT_TRUE(ok);
  EXPECT_THAT(FakeCalls(), ElementsAre("arb.Tokenize", "up.Tokenize", "arb.Tokenize",
                                       "mark.Annotate", "arb.Annotate"));
  // An arbitrary component between annotating and tokenizing ones does not
  // hide the wrong order.
  Run("mark:arb:up", "a", &ok);
  EXPECT_FALSE(ok);
}

TEST_F(ExtendedPreprocessorTest, FinalOutputTextsAndAppendedSegments) {
  // The segment already in the vector stays and the request's segment is appended after it, hence
  // two segments.
  std::vector<nlp::Segment> segments(1);
  ASSERT_TRUE(preprocessor_.Preprocess(ExtendedPreprocOptions(0), "split:mark", "x-y", &segments));
  ASSERT_EQ(segments.size(), 2u);
  ASSERT_EQ(segments[1].tokens_size(), 2);
  // text keeps the token's own text while output_text holds the final form with mark's appended
  // text.
  EXPECT_EQ(segments[1].tokens(1).output_text(), "y !");
  EXPECT_EQ(segments[1].tokens(1).text(), "y");
  // Every token's stored output_text must equal what GetTokenOutputText computes from the token.
  for (const auto& token : segments[1].tokens()) {
    EXPECT_EQ(token.output_text(), PreprocUtilities::GetTokenOutputText(token));
  }
  // The split tokens kept the byte span of the whole word.
  EXPECT_EQ(PreprocUtilities::GetTokenOffsets(segments[1].tokens(1)), std::make_pair(0, 3));
}

TEST_F(ExtendedPreprocessorTest, IgnoreUserInput) {
  std::vector<nlp::Segment> segments;
  ExtendedPreprocOptions options(0);
  options.ignore_user_input = true;
  // With ignore_user_input set, the produced segment carries an empty user input.
  ASSERT_TRUE(preprocessor_.Preprocess(options, "up", "a b", &segments));
  EXPECT_EQ(PreprocUtilities::GetUserInput(segments[0]), "");
}

TEST(ExtendedPreprocessorBuildTest, SpecsAreCreatedOnceInByteOrder) {
  platform::ScopedAndroidLogCapture capture;
  FakeCalls().clear();
  // The list repeats PreprocFakeUpper/b and holds an empty entry between two commas.
  ExtendedPreprocessor preprocessor("PreprocFakeUpper/b,PreprocFakeMark/a,,PreprocFakeUpper/b",
                                    "");
  // Each component is registered once, Mark before Upper, in byte order even though the spec names
  // Upper first.
  EXPECT_THAT(Matching(capture, "registered preproc component: "),
              ElementsAre("PreprocFakeMark\n", "PreprocFakeUpper\n"));
  // Only one Init, with empty options, for the repeated b; Mark's Init records nothing.
  EXPECT_THAT(FakeCalls(), ElementsAre("b.Init()"));
  EXPECT_THAT(capture.AllText(), HasSubstr("Do in-memory preprocessing"));
}

TEST(ExtendedPreprocessorBuildTest, CreateValidatesSpecListsFromFiles) {
  std::string error;
  // A model value holding a comma, a NUL and a colon, wrapped by RawOptionValue, still yields a
  // usable preprocessor.
  auto good = ExtendedPreprocessor::Create(
      "PreprocFakeOptions/o:model" + RawOptionValue(std::string("a,b\0:", 5)) + ",PreprocFakeUpper/up",
      "", &error);
  ASSERT_NE(good, nullptr) << error;
  std::vector<nlp::Segment> segments;
  EXPECT_TRUE(good->Preprocess(ExtendedPreprocOptions(0), "up", "x", &segments));

  struct Case {
    std::string specs, service, message;
  };
  // A non-empty service address, an unknown component, a reused short name, an option the
  // component rejects, and malformed escapes or quoting each make Create return null with this
  // message.
  const std::vector<Case> cases = {
      {"PreprocFakeUpper/up", "host:1", "No preproc service support for mobile devices."},
      {"PreprocFakeUpper/up,PreprocUnknown/u", "", "Failed to create PreprocComponent"},
      {"PreprocFakeUpper/x,PreprocFakeMark/x", "", "and shortname: x"},
      {"PreprocFakeOptions/o:colour=red", "", "Unknown option \"colour\""},
      {"PreprocFakeOptions/o:model=#BINDATA#1000:ab", "", "Length encoding exceeds"},
      {"PreprocFakeOptions/o:model=#BINDATA#12", "", "Found invalid #BINDATA# escape"},
      {"PreprocFakeUpper/up:k=\"\"\"", "", "Odd number of double quotes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.specs);
    error.clear();
    EXPECT_EQ(ExtendedPreprocessor::Create(c.specs, c.service, &error), nullptr);
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

TEST(ExtendedPreprocessorDeathTest, UnusableCompiledInSpecListsAreFatal) {
  // The constructor has no error output, so the same problems end the process with the message.
  EXPECT_DEATH(ExtendedPreprocessor("PreprocFakeUpper/up", "host:1"),
               "No preproc service support for mobile devices.");
  EXPECT_DEATH(ExtendedPreprocessor("PreprocUnknown/u", ""),
               "Failed to create PreprocComponent with spec 'PreprocUnknown/u'");
}

}  // namespace
