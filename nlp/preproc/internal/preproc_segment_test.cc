/*
 * Exercises PreprocSegment's token editing, its user-input rule and its ownership handling, then
 * checks that the nlp::Segment message keeps content it does not know. Each test builds its own
 * wrappers and reads the results back through the helpers Texts and Span. The death tests check
 * that each broken rule or bad index ends the process with the expected CHECK message. The second
 * anonymous namespace parses and reserializes raw bytes, with no PreprocSegment involved.
 */
#include "nlp/preproc/internal/preproc_segment.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;

// Every test that calls this also checks that the editing methods keep each token's output_text
// equal to its text.
std::vector<std::string> Texts(const nlp::Segment& segment) {
  std::vector<std::string> texts;
  for (const auto& token : segment.tokens()) {
    EXPECT_EQ(token.text(), token.output_text());
    texts.push_back(token.text());
  }
  return texts;
}

// Returns (begin, end) from the first and second label values of the token's INPUT_BYTE_SPAN
// annotation. The EXPECT fails when the token has no such annotation.
std::pair<int, int> Span(const nlp::Token& token) {
  const int k = PreprocSegment::FindTokenAnnotation(token, nlp::INPUT_BYTE_SPAN);
  EXPECT_GE(k, 0);
  return {token.annotations(k).labels(0).value(), token.annotations(k).labels(1).value()};
}

// Spans are byte offsets into the input. With "a  bc", the piece at 0..1 gives (0,1) and the piece
// at 3..5 gives (3,5). The USER_INPUT span ends at 2, which is the token count and not the input
// length.
TEST(PreprocSegmentTest, SetTextWithUserInputRecordsSpans) {
  PreprocSegment segment(new nlp::Segment);
  const std::string input = "a  bc";
  const absl::string_view view = input;
  segment.SetText({view.substr(0, 1), view.substr(3, 2)}, view);
  EXPECT_THAT(Texts(*segment.segment()), ElementsAre("a", "bc"));
  EXPECT_EQ(Span(segment.segment()->tokens(0)), std::make_pair(0, 1));
  EXPECT_EQ(Span(segment.segment()->tokens(1)), std::make_pair(3, 5));
  ASSERT_TRUE(segment.HasUserInputAnnotation());
  // Annotation 0 is USER_INPUT because SetText adds no other segment annotation.
  const auto& span = segment.segment()->annotations(0).labels(0).spans(0);
  EXPECT_EQ(span.data(), input);
  EXPECT_EQ(span.begin(), 0);
  EXPECT_EQ(span.end(), 2);
}

// An empty user input adds no annotations, so SetText and AppendTokens stay allowed. AppendTokens
// returns the old count, 1, and token 1 takes its span (4,5) from the record.
TEST(PreprocSegmentTest, SetTextWithoutUserInputStaysRebuildable) {
  PreprocSegment segment(new nlp::Segment);
  segment.SetText({"x", "y"}, "");
  EXPECT_FALSE(segment.HasUserInputAnnotation());
  EXPECT_EQ(segment.segment()->tokens(0).annotations_size(), 0);
  segment.SetText({"z"}, "");
  EXPECT_THAT(Texts(*segment.segment()), ElementsAre("z"));
  UniversalPreprocToken record{"w", false, 4, 5};
  EXPECT_EQ(segment.AppendTokens({record}), 1);
  EXPECT_EQ(Span(segment.segment()->tokens(1)), std::make_pair(4, 5));

  // A non-empty input with no pieces still adds USER_INPUT, and its span ends at 0, the token
  // count.
  PreprocSegment empty(new nlp::Segment);
  const std::string input = "text";
  empty.SetText({}, input);
  EXPECT_EQ(empty.NumTokens(), 0);
  EXPECT_EQ(empty.segment()->annotations(0).labels(0).spans(0).end(), 0);
}

// With a null segment the editing calls do nothing, the queries answer 0, false or null, and Swap
// leaves the other wrapper's segment in place.
TEST(PreprocSegmentTest, WithoutSegment) {
  PreprocSegment none(nullptr);
  none.SetText({"a"}, "");
  none.AddToken("a");
  none.ClearTokens();
  EXPECT_EQ(none.NumTokens(), 0);
  EXPECT_FALSE(none.HasUserInputAnnotation());
  EXPECT_EQ(none.GetOrAddSegmentAnnotation(nlp::PERIOD_ADDED), nullptr);
  PreprocSegment other(new nlp::Segment);
  none.Swap(&other);
  EXPECT_NE(other.segment(), nullptr);
}

// Token 1 becomes x, y and z, each carrying a copy of t1's RIFT_GROUP label 7. The result is 1 + 3
// = 4, the index after the inserted tokens. The second call replaces t2 at index 4 and returns 5.
TEST(PreprocSegmentTest, InsertTokens) {
  PreprocSegment segment(new nlp::Segment);
  segment.SetText({"t0", "t1", "t2"}, "");
  segment.GetOrAddTokenAnnotation(1, nlp::RIFT_GROUP)->add_labels()->set_value(7);
  EXPECT_EQ(segment.InsertTokens(1, {"x", "y", "z"}), 4);
  EXPECT_THAT(Texts(*segment.segment()), ElementsAre("t0", "x", "y", "z", "t2"));
  for (int i : {1, 2, 3}) {
    ASSERT_EQ(segment.segment()->tokens(i).annotations_size(), 1) << i;
    EXPECT_EQ(segment.segment()->tokens(i).annotations(0).labels(0).value(), 7);
  }
  EXPECT_EQ(segment.segment()->tokens(4).annotations_size(), 0);
  EXPECT_EQ(segment.InsertTokens(4, {"end"}), 5);
  EXPECT_THAT(Texts(*segment.segment()), ElementsAre("t0", "x", "y", "z", "end"));
}

// Sub-tokens copy their token's annotations, so "b" keeps the span (0,2) of the whole "ab" rather
// than its own byte. SplitTokens stays allowed after the user input is set.
TEST(PreprocSegmentTest, SplitTokensCopiesAnnotations) {
  PreprocSegment segment(new nlp::Segment);
  const std::string input = "ab c";
  const absl::string_view view = input;
  segment.SetText({view.substr(0, 2), view.substr(3, 1)}, view);
  segment.SplitTokens({{"a", "b"}, {"c"}});
  EXPECT_THAT(Texts(*segment.segment()), ElementsAre("a", "b", "c"));
  EXPECT_EQ(Span(segment.segment()->tokens(1)), std::make_pair(0, 2));
  EXPECT_TRUE(segment.HasUserInputAnnotation());
}

// Both AddTokenLabel calls land in one REPLACEMENT_TEXT annotation with two labels, and
// APPENDED_TEXT comes second. A second lookup of PERIOD_ADDED returns the same pointer instead of
// adding another annotation.
TEST(PreprocSegmentTest, LabelsAndAnnotations) {
  PreprocSegment segment(new nlp::Segment);
  segment.AddToken("colour");
  segment.AddTokenLabel(0, "color");
  segment.AddTokenLabel(0, "kolor");
  segment.AddAppendedTextLabel(0, "!");
  const nlp::Token& token = segment.segment()->tokens(0);
  ASSERT_EQ(token.annotations_size(), 2);
  EXPECT_EQ(token.annotations(0).type(), nlp::REPLACEMENT_TEXT);
  EXPECT_EQ(token.annotations(0).labels_size(), 2);
  EXPECT_EQ(token.annotations(1).type(), nlp::APPENDED_TEXT);
  nlp::SegmentAnnotation* added = segment.GetOrAddSegmentAnnotation(nlp::PERIOD_ADDED);
  EXPECT_EQ(segment.GetOrAddSegmentAnnotation(nlp::PERIOD_ADDED), added);
  EXPECT_EQ(PreprocSegment::FindSegmentAnnotation(*segment.segment(), nlp::USER_INPUT), -1);
  segment.SetTokenText(0, "hue");
  EXPECT_EQ(segment.GetOutputText(0), "hue");
}

// Swapping two segments without user input passes the check, as does swapping towards the segment
// that has one. The stack segment `owned` is wrapped as owning, so Release must drop it before the
// wrapper's destructor runs.
TEST(PreprocSegmentTest, SwapAndRelease) {
  PreprocSegment with_input(new nlp::Segment);
  const std::string input = "a";
  with_input.SetText({input}, input);
  PreprocSegment plain(new nlp::Segment);
  PreprocSegment other(new nlp::Segment);
  plain.Swap(&other);          // neither has a user input
  plain.Swap(&with_input);     // towards a segment with user input: allowed
  EXPECT_TRUE(plain.HasUserInputAnnotation());
  nlp::Segment owned;
  PreprocSegment view(&owned);
  view.Release();
  EXPECT_EQ(view.segment(), nullptr);
}

// A view never deletes its segment, also after swapping with an owning
// wrapper (ownership moves with the segments) or when an exception unwinds
// past it; the sanitizers report a wrong delete.
TEST(PreprocSegmentTest, ViewsLeaveTheirSegmentAlone) {
  // `elsewhere` outlives every view below, so the later checks would read freed memory if a view
  // had deleted it.
  nlp::Segment elsewhere;
  {
    PreprocSegment view(&elsewhere, PreprocSegment::kView);
    view.AddToken("a");
  }
  EXPECT_EQ(elsewhere.tokens_size(), 1);
  {
    std::unique_ptr<PreprocSegment> fresh = PreprocSegment::New();
    fresh->AddToken("b");
    PreprocSegment view(&elsewhere, PreprocSegment::kView);
    // Ownership moves with the segments: `view` now deletes the new segment, and `fresh` holds
    // `elsewhere` as a view.
    view.Swap(fresh.get());  // the view now owns the new segment
    EXPECT_EQ(fresh->segment(), &elsewhere);
  }
  EXPECT_EQ(elsewhere.tokens(0).text(), "a");
  // The view is destroyed during unwinding, and `elsewhere` must still hold its one token
  // afterwards.
  EXPECT_THROW(
      {
        PreprocSegment view(&elsewhere, PreprocSegment::kView);
        throw std::bad_alloc();
      },
      std::bad_alloc);
  EXPECT_EQ(elsewhere.tokens_size(), 1);
}

TEST(PreprocSegmentDeathTest, UserInputRuleAndIndexes) {
  const std::string input = "a b";
  const absl::string_view view = input;
  // Builds a wrapper whose segment has user input "a b" and one token, so the user-input rule is
  // in force. Each death statement runs in a child process that is expected to die.
  auto with_input = [&] {
    auto* segment = new PreprocSegment(new nlp::Segment);
    segment->SetText({view.substr(0, 1)}, view);
    return segment;
  };
  EXPECT_DEATH(with_input()->SetText({view}, view),
               "Calling SetText\\(\\) is not allowed after the original-user input has been "
               "added as an annotation.");
  EXPECT_DEATH(with_input()->AppendTokens({}),
               "Calling AppendTokens\\(\\) is not allowed after the original-user input");
  EXPECT_DEATH(
      {
        PreprocSegment plain(new nlp::Segment);
        with_input()->Swap(&plain);
      },
      "Check failed: !HasUserInputAnnotation\\(\\) \\|\\| "
      "tokenizable_segment->HasUserInputAnnotation\\(\\) Calling Swap\\(\\) is not allowed");
  // Refused even with no pieces: any SetText after the user input is set dies.
  EXPECT_DEATH(with_input()->SetText({}, "x"), "Calling SetText");
  PreprocSegment segment(new nlp::Segment);
  segment.AddToken("t");
  // The message shows the index and the size, 1 vs. 1.
  EXPECT_DEATH(segment.GetToken(1), "Check failed: i < segment_->tokens_size\\(\\) \\(1 vs. 1\\)");
  EXPECT_DEATH(segment.AddTokenLabel(-1, "x"), "Check failed: i >= 0");
  // InsertTokens needs a non-empty text list and an index of an existing token.
  EXPECT_DEATH(segment.InsertTokens(0, {}), "text must not be empty");
  EXPECT_DEATH(segment.InsertTokens(1, {"a"}), "Check failed: i < tokens_size\\(\\)");
  // SplitTokens needs one list per token, each list non-empty and each text non-empty.
  EXPECT_DEATH(segment.SplitTokens({}),
               "Check failed: tokens.size\\(\\) == segment_->tokens_size\\(\\)");
  EXPECT_DEATH(segment.SplitTokens({{}}), "Check failed: !split_tokens.empty\\(\\)");
  EXPECT_DEATH(segment.SplitTokens({{""}}), "Check failed: !token_text.empty\\(\\)");
  PreprocSegment none(nullptr);
  // Unlike the calls in WithoutSegment, Release and AppendTokens require a held segment.
  EXPECT_DEATH(none.Release(), "Check failed: segment_");
  EXPECT_DEATH(none.AppendTokens({}), "Check failed: segment_");
  // Text pieces must lie inside the user input.
  PreprocSegment outside(new nlp::Segment);
  // The literal's storage is not inside `input`, so the piece cannot be turned into a byte span.
  EXPECT_DEATH(outside.SetText({"elsewhere"}, view), "not a part of the user input");
}

}  // namespace

namespace {

// The messages keep what they do not know: enumeration values outside the
// closed sets, undeclared fields and extensions of a segment.
TEST(SegmentMessageTest, UnknownValuesSurviveARoundTrip) {
  EXPECT_EQ(nlp::Segment().GetTypeName(), "nlp.Segment");
  EXPECT_EQ(nlp::SegmentAnnotation::Label::Span().GetTypeName(),
            "nlp.SegmentAnnotation.Label.Span");
  // Token {text "a", output_text "a", annotations {type 13}}, then field 9
  // (varint 1) on the token and extension 200 (varint 5) on the segment.
  const std::string bytes(
      "\x0a\x0c"
      "\x0a\x01" "a" "\x12\x01" "a" "\x1a\x02\x08\x0d" "\x48\x01"
      "\xc0\x0c\x05",
      17);
  nlp::Segment segment;
  // The bytes must come back unchanged. The annotation's type reads as unset because 13 is not a
  // valid TokenAnnotationType, as checked below.
  ASSERT_TRUE(segment.ParsePartialFromString(bytes));
  ASSERT_EQ(segment.tokens_size(), 1);
  EXPECT_FALSE(segment.tokens(0).annotations(0).has_type());
  EXPECT_EQ(segment.SerializePartialAsString(), bytes);
  EXPECT_TRUE(nlp::TokenAnnotationType_IsValid(53));
  EXPECT_FALSE(nlp::TokenAnnotationType_IsValid(13));
  EXPECT_TRUE(nlp::SegmentAnnotationType_IsValid(23));
  EXPECT_FALSE(nlp::SegmentAnnotationType_IsValid(3));
}

}  // namespace
