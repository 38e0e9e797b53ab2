/*
 * Tests PreprocUtilities by building nlp::Segment and nlp::Token protos directly with small
 * helpers and checking the conversions from text to segments and back. It covers splitting into
 * segments, user-input spans, the rules for a token's output text, spacing tidy-up, rift groups,
 * language-list parsing and the checks that end the process. Texts reads token input texts,
 * MakeToken makes a token whose text and output text agree, and AddLabels appends one annotation
 * with one text label per string. The death tests match the exact "Check failed" messages, so
 * rewording a CHECK or changing its expression breaks them.
 */
#include "nlp/preproc/internal/preproc_utilities.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;

// Reads the input texts rather than the output texts, so it shows exactly how TextToSegments cut
// the input.
std::vector<std::string> Texts(const nlp::Segment& segment) {
  std::vector<std::string> texts;
  for (const auto& token : segment.tokens()) texts.push_back(token.text());
  return texts;
}

// Text and output text are set alike, so without annotations GetTokenOutputText gives back the
// text unchanged, which the "plain" case relies on.
nlp::Token MakeToken(const std::string& text) {
  nlp::Token token;
  token.set_text(text);
  token.set_output_text(text);
  return token;
}

// Adds a new annotation on every call, even when the token already has one of that type; this is
// how the "first annotation of a type wins" case gets two APPENDED_TEXT annotations.
void AddLabels(nlp::Token* token, nlp::TokenAnnotationType type,
               const std::vector<std::string>& texts) {
  auto* annotation = token->add_annotations();
  annotation->set_type(type);
  for (const auto& text : texts) annotation->add_labels()->set_text(text);
}

TEST(PreprocUtilitiesTest, TextToSegments) {
  // Starting from one segment shows that TextToSegments appends: empty text still adds one segment
  // with no tokens and no annotations, so the size goes from 1 to 2.
  std::vector<nlp::Segment> segments(1);
  PreprocUtilities::TextToSegments("", &segments, false);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[1].tokens_size(), 0);
  EXPECT_EQ(segments[1].annotations_size(), 0);

  segments.clear();
  // Two TABs give three pieces with an empty middle one, and each piece becomes its own segment
  // even when it holds no token.
  PreprocUtilities::TextToSegments("a\t\tb", &segments, false);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_THAT(Texts(segments[0]), ElementsAre("a"));
  EXPECT_EQ(segments[1].tokens_size(), 0);
  EXPECT_THAT(Texts(segments[2]), ElementsAre("b"));

  segments.clear();
  // Leading blanks, doubled blanks and the newline are cut, yet the user input keeps the whole
  // piece byte for byte; "b" sits at byte 5 of "  a  b\n", so its span is (5, 6).
  PreprocUtilities::TextToSegments("  a  b\n", &segments, false);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_THAT(Texts(segments[0]), ElementsAre("a", "b"));
  EXPECT_EQ(PreprocUtilities::GetUserInput(segments[0]), "  a  b\n");
  EXPECT_EQ(PreprocUtilities::GetTokenOffsets(segments[0].tokens(1)), std::make_pair(5, 6));
  EXPECT_TRUE(PreprocUtilities::IsUserInputConsistent(segments[0]));

  segments.clear();
  // With ignore_user_input no USER_INPUT or spans are written, so GetUserInput gives "" and the
  // offsets are (0, 0), and a token then fails the check; a segment with no tokens passes because
  // there is nothing to check.
  PreprocUtilities::TextToSegments("a b", &segments, true);
  EXPECT_EQ(PreprocUtilities::GetUserInput(segments[0]), "");
  EXPECT_EQ(PreprocUtilities::GetTokenOffsets(segments[0].tokens(0)), std::make_pair(0, 0));
  EXPECT_FALSE(PreprocUtilities::IsUserInputConsistent(segments[0]));
  EXPECT_TRUE(PreprocUtilities::IsUserInputConsistent(nlp::Segment()));
}

TEST(PreprocUtilitiesTest, UserInputConsistency) {
  nlp::Segment segment;
  // "ab cd" gives "ab" at 0..2 and "cd" at 3..5 of a 5-byte input, so the second token's span is
  // tested against a previous end of 2.
  FillSegmentFromText("ab cd", &segment, false);
  ASSERT_TRUE(PreprocUtilities::IsUserInputConsistent(segment));
  struct Case {
    int begin, end;
    bool consistent;
  };
  // Spans of the second token ("cd" at 3..5) against the input of 5 bytes.
  const std::vector<Case> cases = {{3, 5, true},  {2, 5, true},  {1, 5, false}, {3, 3, false},
                                   {5, 6, false}, {3, 6, false}, {-1, 1, false}};
  // {2, 5} passes because it starts exactly at the first token's end; {1, 5} starts inside "ab";
  // {3, 3} is empty; {5, 6} and {3, 6} end past byte 5; {-1, 1} starts below zero and before byte
  // 2.
  for (const Case& c : cases) {
    nlp::Segment copy = segment;
    // Relies on FillSegmentFromText writing the byte span as the token's first annotation, with
    // begin as the value of label 0 and end as the value of label 1.
    auto* labels = copy.mutable_tokens(1)->mutable_annotations(0)->mutable_labels();
    labels->Mutable(0)->set_value(c.begin);
    labels->Mutable(1)->set_value(c.end);
    EXPECT_EQ(PreprocUtilities::IsUserInputConsistent(copy), c.consistent) << c.begin << c.end;
  }
  // An empty token text alone makes the segment fail, even though every span is still intact.
  nlp::Segment empty_text = segment;
  empty_text.mutable_tokens(0)->set_text("");
  EXPECT_FALSE(PreprocUtilities::IsUserInputConsistent(empty_text));
  // The list form fails as soon as any one segment fails, and passes again once only consistent
  // segments remain.
  std::vector<std::unique_ptr<PreprocSegment>> list;
  list.push_back(std::make_unique<PreprocSegment>(new nlp::Segment(segment)));
  list.push_back(std::make_unique<PreprocSegment>(new nlp::Segment(empty_text)));
  EXPECT_FALSE(PreprocUtilities::IsUserInputConsistent(list));
  list.pop_back();
  EXPECT_TRUE(PreprocUtilities::IsUserInputConsistent(list));
}

TEST(PreprocUtilitiesTest, TokenOutputText) {
  struct Case {
    std::string name;
    std::vector<std::pair<nlp::TokenAnnotationType, std::vector<std::string>>> annotations;
    std::string expected;
  };
  // "all in order" adds its annotations in the reverse of the order in which they are applied,
  // which shows that the order is fixed by type: USE_OUTPUT_TEXT gives "OUT", REPLACEMENT_TEXT
  // turns it into "r", SUFFIX_TAG makes "r~~t", and the prepended "p" and appended "z" give "p
  // r~~t z". Prepended labels come out in reverse, so "a", "b" yield "b a cat", and a suffix adds
  // nothing to an empty result while prepended text still does.
  const std::vector<Case> cases = {
      {"plain", {}, "cat"},
      {"appended", {{nlp::APPENDED_TEXT, {"s", "!"}}}, "cat s !"},
      {"prepended", {{nlp::PREPENDED_TEXT, {"a", "b"}}}, "b a cat"},
      {"replacement uses the last label", {{nlp::REPLACEMENT_TEXT, {"dog", "cow"}}}, "cow"},
      {"replacement without label", {{nlp::REPLACEMENT_TEXT, {}}}, "cat"},
      {"suffix", {{nlp::SUFFIX_TAG, {"N", "pl"}}}, "cat~~N~~pl"},
      {"suffix on empty result", {{nlp::REPLACEMENT_TEXT, {""}}, {nlp::SUFFIX_TAG, {"N"}}}, ""},
      {"prepended on empty", {{nlp::REPLACEMENT_TEXT, {""}}, {nlp::PREPENDED_TEXT, {"a"}}}, "a"},
      {"output text", {{nlp::USE_OUTPUT_TEXT, {}}}, "OUT"},
      {"all in order",
       {{nlp::APPENDED_TEXT, {"z"}},
        {nlp::PREPENDED_TEXT, {"p"}},
        {nlp::SUFFIX_TAG, {"t"}},
        {nlp::REPLACEMENT_TEXT, {"r"}},
        {nlp::USE_OUTPUT_TEXT, {}}},
       "p r~~t z"},
      {"first annotation of a type wins",
       {{nlp::APPENDED_TEXT, {"one"}}, {nlp::APPENDED_TEXT, {"two"}}},
       "cat one"},
  };
  for (const Case& c : cases) {
    // The output text "OUT" differs from the text "cat", so only cases with USE_OUTPUT_TEXT show
    // it; every other case starts from "cat".
    nlp::Token token = MakeToken("cat");
    token.set_output_text("OUT");
    for (const auto& [type, labels] : c.annotations) AddLabels(&token, type, labels);
    EXPECT_EQ(PreprocUtilities::GetTokenOutputText(token), c.expected) << c.name;
  }
}

TEST(PreprocUtilitiesTest, SegmentsToTextUsesOutputTextsAndPositions) {
  std::vector<nlp::Segment> segments(2);
  *segments[0].add_tokens() = MakeToken("a");
  *segments[0].add_tokens() = MakeToken("b");
  *segments[1].add_tokens() = MakeToken("z");
  // Tokens of one segment are joined by a blank and segments by a TAB.
  EXPECT_EQ(PreprocUtilities::SegmentsToText(segments), "a b\tz");

  nlp::Segment reordered;
  // "x" gets position 1 and "y" gets position 0, so with positions the words come out as "y x",
  // and without them in token order.
  for (const auto& [text, position] : std::vector<std::pair<std::string, int>>{{"x", 1}, {"y", 0}}) {
    nlp::Token* token = reordered.add_tokens();
    *token = MakeToken(text);
    auto* annotation = token->add_annotations();
    annotation->set_type(nlp::REORDERED_POSITION);
    annotation->add_labels()->set_value(position);
  }
  EXPECT_THAT(PreprocUtilities::GetOutputWords(reordered, true), ElementsAre("y", "x"));
  EXPECT_THAT(PreprocUtilities::GetOutputWords(reordered, false), ElementsAre("x", "y"));
  EXPECT_EQ(PreprocUtilities::SegmentToText(reordered), "y x");
  // A position annotation without a value keeps the token's own index.
  reordered.mutable_tokens(0)->mutable_annotations(0)->mutable_labels(0)->clear_value();
  // Token 1 is left with a REORDERED_POSITION annotation that has no label at all.
  reordered.mutable_tokens(1)->mutable_annotations(0)->clear_labels();
  EXPECT_THAT(PreprocUtilities::GetOutputWords(reordered, true), ElementsAre("x", "y"));

  nlp::Segment spaced;
  *spaced.add_tokens() = MakeToken("new york");
  *spaced.add_tokens() = MakeToken("");
  *spaced.add_tokens() = MakeToken(" city ");
  // Output words are cut at blanks, so "new york" yields two words, the empty token yields none,
  // and " city " yields only "city".
  EXPECT_THAT(PreprocUtilities::GetOutputWords(spaced, true), ElementsAre("new", "york", "city"));
  // The empty middle segment leaves nothing between the two TABs, and the tidy-up keeps any word
  // from gaining a blank next to a TAB.
  EXPECT_EQ(PreprocUtilities::SegmentsToText({spaced, nlp::Segment(), spaced}),
            "new york city\t\tnew york city");
  EXPECT_EQ(JoinPreprocSegmentTokens(spaced), "new york city");
  // Views are the raw token texts, blanks and the empty text included, unlike the output words.
  EXPECT_THAT(PreprocSegmentTokenViews(spaced), ElementsAre("new york", "", " city "));
}

TEST(PreprocUtilitiesTest, SpacingRules) {
  // A single blank stays because strings under two bytes are left alone, while two blanks vanish
  // entirely; TABs are not blanks here, so "a\t \tb" is unchanged.
  const std::vector<std::pair<std::string, std::string>> collapse = {
      {" ", " "}, {"", ""}, {"  ", ""}, {"  a   b  ", "a b"}, {"a\t \tb", "a\t \tb"},
      {"ab", "ab"}};
  for (const auto& [in, out] : collapse) {
    std::string text = in;
    PreprocUtilities::CollapseSpaces(&text);
    EXPECT_EQ(text, out) << "[" << in << "]";
  }
  // Each pass removes one blank on one side of a TAB, so "a  \tb" keeps one blank; " \t \t " loses
  // both " \t" pairs in the first pass, leaving "\t\t ", and the second pass drops the last blank.
  const std::vector<std::pair<std::string, std::string>> tabs = {
      {"a \t b", "a\tb"}, {"a  \tb", "a \tb"}, {"a\t  b", "a\t b"}, {" \t \t ", "\t\t"}};
  for (const auto& [in, out] : tabs) {
    std::string text = in;
    PreprocUtilities::RemoveSpacesAroundTabs(&text);
    EXPECT_EQ(text, out) << "[" << in << "]";
  }
}

TEST(PreprocUtilitiesTest, RiftGroups) {
  nlp::Segment segment;
  *segment.add_tokens() = MakeToken("a");
  *segment.add_tokens() = MakeToken("b");
  *segment.add_tokens() = MakeToken("c");
  // Only token 0 gets a labelled group, so the result has one entry per token, with -1 for tokens
  // 1 and 2.
  auto* group = segment.mutable_tokens(0)->add_annotations();
  group->set_type(nlp::RIFT_GROUP);
  group->add_labels()->set_value(4);
  // An annotation without a label counts as no group.
  segment.mutable_tokens(2)->add_annotations()->set_type(nlp::RIFT_GROUP);
  EXPECT_THAT(PreprocUtilities::GetRiftGroups(segment), ElementsAre(4, -1, -1));
}

TEST(PreprocUtilitiesTest, ParseLanguageList) {
  // The set starts out holding 0 to show that parsing inserts and keeps earlier entries; the
  // blanks and the empty middle entry add nothing.
  std::set<int32_t> languages = {0};
  PreprocUtilities::ParseLanguageList(" de, ,fr ", &languages);
  EXPECT_THAT(languages, ElementsAre(0, 4, 5));
  languages.clear();
  // A name in capitals and a code with a region part are accepted, and the doubled comma is
  // skipped.
  PreprocUtilities::ParseLanguageList("GERMAN,,zh-TW", &languages);
  EXPECT_THAT(languages, ElementsAre(5, 69));
  std::string error;
  languages.clear();
  // An empty list succeeds and adds nothing.
  EXPECT_TRUE(PreprocUtilities::ParseLanguageList("", &languages, &error));
  EXPECT_TRUE(languages.empty());
  // The error form returns false and names the rejected entry; the form without it ends the
  // process with the trimmed entry in the message.
  EXPECT_FALSE(PreprocUtilities::ParseLanguageList("de,klingonish", &languages, &error));
  EXPECT_EQ(error, "Unknown language 'klingonish'");
  EXPECT_DEATH(PreprocUtilities::ParseLanguageList("de, xx ", &languages),
               "Check failed: morva_nlp::Languages::LanguageFromCodeOrName\\(name, &language\\) "
               "Unknown language 'xx'");
}

TEST(PreprocUtilitiesDeathTest, BrokenAnnotationsAreFatal) {
  nlp::Segment segment;
  *segment.add_tokens() = MakeToken("x");
  *segment.add_tokens() = MakeToken("y");
  // Position 2 in a two-token segment is one past the end; -1 is rejected by the same check.
  auto* position = segment.mutable_tokens(0)->add_annotations();
  position->set_type(nlp::REORDERED_POSITION);
  position->add_labels()->set_value(2);
  EXPECT_DEATH(PreprocUtilities::GetOutputWords(segment, true),
               "Check failed: pos < multi_tokens.size\\(\\) \\(2 vs. 2\\)");
  position->mutable_labels(0)->set_value(-1);
  EXPECT_DEATH(PreprocUtilities::GetOutputWords(segment, true), "pos < multi_tokens.size");
  nlp::Token token = MakeToken("t");
  // A byte-span annotation without two labels ends the process instead of yielding (0, 0).
  token.add_annotations()->set_type(nlp::INPUT_BYTE_SPAN);
  EXPECT_DEATH(PreprocUtilities::GetTokenOffsets(token),
               "Check failed: 2 == token.annotations\\(idx\\).labels_size\\(\\)");
  nlp::Segment input;
  // A USER_INPUT annotation with no label ends the process.
  input.add_annotations()->set_type(nlp::USER_INPUT);
  EXPECT_DEATH(PreprocUtilities::GetUserInput(input),
               "Check failed: 1 == annotation->labels_size\\(\\)");
  // A null list pointer is checked before anything is appended.
  EXPECT_DEATH(PreprocUtilities::TextToSegments("a", nullptr, false),
               "Check failed: segments != nullptr");
}

}  // namespace
