/*
 * Tests PreprocAddPeriod on components built from spec strings by a PreprocComponentFactory,
 * running Tokenize or Annotate directly on one-segment fixtures. Results are read as token texts,
 * final forms, label lists and whether the PERIOD_ADDED segment annotation is present. The table
 * test covers the length limit, the "</s>" handling and the punctuation rule; the other tests
 * cover label inheritance, repeated runs, annotate mode, skip_operation, and that ValidateOptions
 * reports as strings what Init ends the process on.
 */
#include "nlp/preproc/internal/preproc_add_period.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/preproc_component_factory.h"
#include "nlp/preproc/internal/testing/segments_for_test.h"

namespace nlp {
namespace {

using ::nlp::fixtures::FinalForms;
using ::nlp::fixtures::Labels;
using ::nlp::fixtures::OneSegment;
using ::nlp::fixtures::Segments;
using ::nlp::fixtures::Texts;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Same bytes as the component's word-piece period.
constexpr char kWpmPeriod[] = "\xE2\x96\x81.";

bool PeriodAdded(const PreprocSegment& segment) {
  // True when the segment carries a PERIOD_ADDED annotation at any index.
  return PreprocSegment::FindSegmentAnnotation(*segment.segment(), PERIOD_ADDED) >= 0;
}

struct TokenizeCase {
  std::string options;
  std::vector<std::string> tokens;
  std::vector<std::string> expected;
};

TEST(PreprocAddPeriodTest, TokenizeMode) {
  const TokenizeCase cases[] = {
      {"", {"hi", "there"}, {"hi", "there", "."}},
      {"", {"hi", "there", "!"}, {"hi", "there", "!"}},
      // n counts "</s>": 3 tokens reach the limit of 3.
      {"max_sent_len=3", {"a", "b", "</s>"}, {"a", "b", "</s>"}},
      {"max_sent_len=3", {"a", "</s>"}, {"a", ".", "</s>"}},
      {"", {"</s>"}, {"</s>"}},
      {"", {}, {}},
      {"", {"one", "two", "three", "four", "five"}, {"one", "two", "three", "four", "five"}},
      {"use_wpm_tokens=true", {"ok"}, {"ok", kWpmPeriod}},
      // Without ignore_punct_sequences the last character decides.
      {"", {"so", "..."}, {"so", "..."}},
      {"", {"end", "word."}, {"end", "word."}},
      {"", {"quote", "\xC2\xBB"}, {"quote", "\xC2\xBB"}},  // U+00BB is Pf
      {"", {"sum", "+"}, {"sum", "+", "."}},               // U+002B is Sm
      {"ignore_punct_sequences=true", {"so", "..."}, {"so", "...", "."}},
      {"ignore_punct_sequences=true", {"so", "."}, {"so", "."}},
      {"ignore_punct_sequences=true", {"end", "word."}, {"end", "word.", "."}},
      {"", {"empty", ""}, {"empty", "", "."}},
  };
  for (const TokenizeCase& c : cases) {
    // A new factory per case, so each component gets only its own case's options.
    PreprocComponentFactory factory;
    PreprocComponent* component = factory.CreateComponent("PreprocAddPeriod/ap:" + c.options);
    Segments segments = OneSegment(c.tokens);
    component->Tokenize(ExtendedPreprocOptions(0), &segments);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_THAT(Texts(*segments[0]), ElementsAreArray(c.expected))
        << c.options << " " << c.tokens.size();
    // The annotation must be present exactly when the token count changed.
    EXPECT_EQ(PeriodAdded(*segments[0]), c.expected.size() != c.tokens.size()) << c.options;
  }
}

TEST(PreprocAddPeriodTest, TokenizedPeriodInheritsAnnotationsAndRunsOnce) {
  PreprocComponentFactory factory;
  // "1" parses as true.
  PreprocComponent* component = factory.CreateComponent("PreprocAddPeriod/ap:use_wpm_tokens=1");
  Segments segments = OneSegment({"hi", "you"});
  // The label sits on "you", the word the period will follow.
  segments[0]->AddTokenLabel(1, "YOU");
  component->Tokenize(ExtendedPreprocOptions(0), &segments);
  ASSERT_THAT(Texts(*segments[0]), ElementsAre("hi", "you", kWpmPeriod));
  // The period at index 2 carries the REPLACEMENT_TEXT label copied from "you".
  EXPECT_THAT(Labels(*segments[0], 2, REPLACEMENT_TEXT), ElementsAre("YOU"));
  // A second run sees the period as the last word.
  component->Tokenize(ExtendedPreprocOptions(0), &segments);
  // The period is now the last word and ends in punctuation, so nothing changes and the single
  // annotation stays.
  EXPECT_EQ(segments[0]->NumTokens(), 3);
  EXPECT_EQ(segments[0]->segment()->annotations_size(), 1);
}

TEST(PreprocAddPeriodTest, AnnotateModeAppendsText) {
  PreprocComponentFactory factory;
  PreprocComponent* component =
      factory.CreateComponent("PreprocAddPeriod/ap:use_wpm_tokens=true:mode=annotate");
  // mode=annotate in the spec changes the mode Init sets.
  EXPECT_EQ(component->GetMode(), PREPROC_ANNOTATE);
  Segments segments = OneSegment({"ok"});
  component->Annotate(ExtendedPreprocOptions(0), &segments);
  EXPECT_THAT(Texts(*segments[0]), ElementsAre("ok"));
  // The text stays "ok"; the final form shows the appended period after a space.
  EXPECT_THAT(FinalForms(*segments[0]), ElementsAre("ok \xE2\x96\x81."));
  EXPECT_TRUE(PeriodAdded(*segments[0]));
  // The text is unchanged, so a second run adds a second label but no
  // second segment annotation.
  component->Annotate(ExtendedPreprocOptions(0), &segments);
  EXPECT_THAT(Labels(*segments[0], 0, APPENDED_TEXT), ElementsAre(kWpmPeriod, kWpmPeriod));
  EXPECT_EQ(segments[0]->segment()->annotations_size(), 1);
}

TEST(PreprocAddPeriodTest, AnnotateCountsPiecesOfFinalForms) {
  // Final forms "▁hel lo" and "▁you": three pieces.
  for (const auto& [limit, added] : {std::pair<int, bool>{4, true}, {3, false}}) {
    PreprocComponentFactory factory;
    PreprocComponent* component = factory.CreateComponent(
        "PreprocAddPeriod/ap:mode=annotate:max_sent_len=" + std::to_string(limit));
    Segments segments = OneSegment({"hello", "you"});
    // With these labels the pieces number 3: limit 4 adds a period, limit 3 does not, since 3 is
    // not below 3.
    segments[0]->AddTokenLabel(0, "\xE2\x96\x81hel lo");
    segments[0]->AddTokenLabel(1, "\xE2\x96\x81you");
    component->Annotate(ExtendedPreprocOptions(0), &segments);
    EXPECT_EQ(PeriodAdded(*segments[0]), added) << limit;
    // The appended label goes on index 1, the last word.
    EXPECT_EQ(Labels(*segments[0], 1, APPENDED_TEXT).size(), added ? 1u : 0u);
  }
}

TEST(PreprocAddPeriodTest, SkipOperation) {
  PreprocComponentFactory factory;
  // "y" parses as true.
  PreprocComponent* component = factory.CreateComponent("PreprocAddPeriod/ap:skip_operation=y");
  Segments segments = OneSegment({"hi"});
  ExtendedPreprocOptions options(0);
  // Default request options leave the operation skipped.
  component->Tokenize(options, &segments);
  EXPECT_THAT(Texts(*segments[0]), ElementsAre("hi"));
  options.apply_skipped_operations = true;
  component->Tokenize(options, &segments);
  EXPECT_THAT(Texts(*segments[0]), ElementsAre("hi", "."));
}

TEST(PreprocAddPeriodTest, ValidateOptionsReportsWhatInitRejects) {
  PreprocAddPeriod component;
  std::string error;
  // Accepted: blanks and a sign around -7, "T", "no", "0", and a mixed-case mode.
  EXPECT_TRUE(component.ValidateOptions(
      "max_sent_len= -7 :ignore_punct_sequences=T:use_wpm_tokens=no:skip_operation=0:mode=Annotate",
      &error));
  const std::pair<std::string, std::string> bad[] = {
      {"max_sent_len=5x", "Could not parse integer value '5x'"},
      {"max_sent_len=3000000000", "Could not parse integer value '3000000000'"},
      {"use_wpm_tokens=maybe", "Could not parse boolean value 'maybe'"},
      {"mode=split", "Unsupported mode: split"},
      {"colour=red", "Unknown option \"colour\""},
  };
  for (const auto& [options, message] : bad) {
    EXPECT_FALSE(component.ValidateOptions(options, &error)) << options;
    // The error is overwritten for each case and must match the message exactly.
    EXPECT_EQ(error, message);
  }
}

TEST(PreprocAddPeriodDeathTest, InitIsFatalOnBadOptions) {
  // The message includes the check text; its parentheses are escaped for the regular expression.
  EXPECT_DEATH(
      PreprocComponentFactory().CreateComponent("PreprocAddPeriod/ap:max_sent_len=x"),
      "strings::safe_strto32\\(value, &max_sent_len_\\) Could not parse integer value 'x'");
  // "2" is not one of the boolean words.
  EXPECT_DEATH(PreprocComponentFactory().CreateComponent("PreprocAddPeriod/ap:skip_operation=2"),
               "Could not parse boolean value '2'");
  EXPECT_DEATH(PreprocComponentFactory().CreateComponent("PreprocAddPeriod/ap:mode=split"),
               "Unsupported mode: split");
  EXPECT_DEATH(PreprocComponentFactory().CreateComponent("PreprocAddPeriod/ap:k=v"),
               "Unknown option \"k\"");
}

}  // namespace
}  // namespace nlp
