#include "nlp/preproc/internal/preproc_universal_preprocessing.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "platform/android/testing/log_capture.h"

namespace nlp {
namespace {

using universal_preprocessor::UniversalPreprocessor2;

// A dictionary-style spec list of the "upp" family.
constexpr char kSpecList[] =
    "PreprocUniversalPreprocessing/upp:use_offline_settings=true,"
    "PreprocUniversalPreprocessing/upp_noseg:upp_todo=\"left:finalpunct:emoticons:right:punctseq:"
    "symboldquot:symbolbrack:units:num:symbolsep:symbolmisc:symbolcons:contractions:dates\"";

// "token@begin-end" for every token of the segments.
std::string Describe(const std::vector<nlp::Segment>& segments) {
  // Offsets come from GetTokenOffsets, so a token without a span shows as 0-0; offsets restart at
  // 0 in each segment.
  std::vector<std::string> parts;
  for (const nlp::Segment& segment : segments) {
    for (const nlp::Token& token : segment.tokens()) {
      const auto span = PreprocUtilities::GetTokenOffsets(token);
      parts.push_back(absl::StrCat(token.text(), "@", span.first, "-", span.second));
    }
  }
  return absl::StrJoin(parts, " ");
}

// Each Init replaces the previous settings, so one object can be reused across cases.
TEST(PreprocUniversalPreprocessingTest, OptionsAndTodoLists) {
  PreprocUniversalPreprocessing upp;
  upp.Init("");
  EXPECT_EQ(upp.upp_todo(), UniversalPreprocessor2::GetDefaultTodo());
  upp.Init("upp_todo=left");
  EXPECT_EQ(upp.upp_todo(), "left");
  // use_offline_settings wins even though upp_todo comes after it in the option string.
  upp.Init("use_offline_settings=true:upp_todo=left");
  EXPECT_EQ(upp.upp_todo(), PreprocUniversalPreprocessing::kOfflineTodo);
  EXPECT_EQ(upp.GetMode(), PREPROC_TOKENIZE);

  std::string error;
  EXPECT_TRUE(
      upp.ValidateOptions("upp_todo=\"left:tovi_segment\":skip_pre_normalization=1", &error));
  // ValidateOptions reports through `error` where Init would end the process.
  EXPECT_FALSE(upp.ValidateOptions("mode=annotate", &error));
  EXPECT_EQ(error, "Unknown option \"mode\"");
  EXPECT_FALSE(upp.ValidateOptions("use_offline_settings=perhaps", &error));
  EXPECT_FALSE(upp.ValidateOptions("upp_todo=\"left:nosuch\"", &error));
  EXPECT_EQ(error, "Unknown universal preprocessor component \"nosuch\"");
}

TEST(PreprocUniversalPreprocessingDeathTest, BadOptionsAreFatalInInit) {
  PreprocUniversalPreprocessing upp;
  // EXPECT_DEATH takes a regex, hence the escaped parentheses; the third case matches the text of
  // the failing check itself.
  EXPECT_DEATH(upp.Init("mode=annotate"), "Unknown option \"mode\"");
  EXPECT_DEATH(upp.Init("use_offline_settings=x"), "Could not parse bool 'x'");
  EXPECT_DEATH(upp.Init("skip_pre_normalization=x"),
               "strings::safe_strtob\\(value, &skip_pre_normalization_\\)");
}

// Rift groups that do not match the words of a markup-free input stay fatal.
TEST(PreprocUniversalPreprocessingDeathTest, GroupsThatMissWordsAreFatal) {
  PreprocUniversalPreprocessing upp;
  // "identity" keeps the words as they are, so only the rift-group count is under test.
  upp.Init("upp_todo=identity");
  std::vector<nlp::Segment> segments;
  PreprocUtilities::TextToSegments("a", &segments, false);
  std::vector<std::unique_ptr<PreprocSegment>> owned;
  // TextToSegments("a") yields one word, and so one rift group, below.
  owned.push_back(std::make_unique<PreprocSegment>(new nlp::Segment(segments[0])));
  owned[0]->GetOrAddTokenAnnotation(0, nlp::RIFT_GROUP)->add_labels()->set_value(0);
  // The user input now has two words against one group; with pre-normalisation off nothing else
  // changes the text, so the word/group check must fail.
  owned[0]->GetOrAddSegmentAnnotation(nlp::USER_INPUT)->mutable_labels(0)->mutable_spans(0)->set_data(
      "a b");
  ExtendedPreprocOptions options(i18n::languages::ENGLISH);
  options.pre_normalize = false;
  EXPECT_DEATH(upp.Tokenize(options, &owned),
               "rift_pos \\+ num_tokens == rift_groups->size\\(\\)");
}

TEST(PreprocUniversalPreprocessingTest, RemoveIgnoredCharacters) {
  PreprocUniversalPreprocessing upp;
  upp.Init("");
  // CR, soft hyphen, U+2028, U+2029, U+202F, 0x01 and 0x7F vanish; LF and TAB stay; the invalid
  // byte 0xFF becomes U+FFFD.
  EXPECT_EQ(upp.RemoveIgnoredCharacters("a\r\nb\tc\u00ADd\u2028e\u2029f\u202Fg\x01\x7F\xFFh"),
            "a\nb\tcdefg\uFFFDh");
}

TEST(PreprocUniversalPreprocessingTest, TranslationTagsFollowTheWords) {
  // Whitespace words are a, <translation, text="X">p, q</translation>, d, so five groups 0..4.
  std::string text = "a <translation text=\"X\">p q</translation> d";
  std::vector<int32_t> groups = {0, 1, 2, 3, 4};
  std::vector<PreprocUniversalPreprocessing::TranslationTag> tags;
  ASSERT_TRUE(PreprocUniversalPreprocessing::ExtractTranslationTags(&text, &tags, &groups));
  EXPECT_EQ(text, "a p q d");
  // p and q both take group 1, the word where the opening tag starts; d keeps 4; begin 2 is the
  // byte offset of "p" in "a p q d".
  EXPECT_EQ(groups, (std::vector<int32_t>{0, 1, 1, 4}));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].begin, 2);
  EXPECT_EQ(tags[0].translation, "X");
  EXPECT_EQ(tags[0].content, "p q");

  // Single-quoted attributes are accepted; the two words ab<translation (7) and
  // text='X'>q</translation> (8) become the one word "abq" with group 7.
  text = "ab<translation text='X'>q</translation>";
  groups = {7, 8};
  tags.clear();
  ASSERT_TRUE(PreprocUniversalPreprocessing::ExtractTranslationTags(&text, &tags, &groups));
  EXPECT_EQ(text, "abq");
  EXPECT_EQ(groups, (std::vector<int32_t>{7}));

  // Empty content glued to a word: the groups would come out one short.
  text = "ab<translation text='X'></translation>";
  groups = {7, 8};
  tags.clear();
  EXPECT_FALSE(PreprocUniversalPreprocessing::ExtractTranslationTags(&text, &tags, &groups));
  // On failure text, groups and tags are left exactly as given.
  EXPECT_EQ(text, "ab<translation text='X'></translation>");
  EXPECT_EQ(groups, (std::vector<int32_t>{7, 8}));
  EXPECT_TRUE(tags.empty());
}

// Builds one segment with user input `text` and rift groups 10, 11, ...
// per word, runs the component with `options_text`, returns the segment.
nlp::Segment RunOnSegment(const std::string& options_text, const std::string& text,
                          const ExtendedPreprocOptions& options) {
  // Only the first TAB-separated segment is used.
  std::vector<nlp::Segment> segments;
  PreprocUtilities::TextToSegments(text, &segments, false);
  std::vector<std::unique_ptr<PreprocSegment>> owned;
  owned.push_back(std::make_unique<PreprocSegment>(new nlp::Segment(segments[0])));
  for (int32_t i = 0; i < owned[0]->NumTokens(); ++i) {
    owned[0]->GetOrAddTokenAnnotation(i, nlp::RIFT_GROUP)->add_labels()->set_value(10 + i);
  }
  PreprocUniversalPreprocessing upp;
  upp.Init(options_text);
  upp.Tokenize(options, &owned);
  return *owned[0]->segment();
}

TEST(PreprocUniversalPreprocessingTest, TagExampleEndToEnd) {
  // "left:right" does not split these letters, so the spans reflect only the markup removal.
  const nlp::Segment segment =
      RunOnSegment("upp_todo=\"left:right\"", "a <translation text=\"X\">p q</translation> d",
                   ExtendedPreprocOptions(i18n::languages::ENGLISH));
  EXPECT_EQ(Describe({segment}), "a@0-1 p@2-3 q@4-5 d@6-7");
  // Five input words (groups 10..14) map to a, p, q, d as 10, 11, 11, 14, as in the static
  // example.
  EXPECT_EQ(PreprocUtilities::GetRiftGroups(segment), (std::vector<int32_t>{10, 11, 11, 14}));
  EXPECT_EQ(PreprocUtilities::GetUserInput(segment), "a p q d");
  const int forced = PreprocSegment::FindSegmentAnnotation(segment, nlp::FORCED_TRANSLATIONS);
  ASSERT_GE(forced, 0);
  // The FORCED_TRANSLATIONS span 2-5 covers "p q" in the new user input, and its data is the
  // translation.
  const auto& span = segment.annotations(forced).labels(0).spans(0);
  EXPECT_EQ(span.begin(), 2);
  EXPECT_EQ(span.end(), 5);
  EXPECT_EQ(span.data(), "X");
}

TEST(PreprocUniversalPreprocessingTest, UnsoundMarkupIsKeptAsText) {
  // Captures log lines so the single WARNING can be counted.
  platform::ScopedAndroidLogCapture log;
  const nlp::Segment segment =
      RunOnSegment("upp_todo=left", "ab<translation text='X'></translation> c",
                   ExtendedPreprocOptions(i18n::languages::ENGLISH));
  EXPECT_EQ(PreprocUtilities::GetUserInput(segment), "ab<translation text='X'></translation> c");
  EXPECT_EQ(PreprocSegment::FindSegmentAnnotation(segment, nlp::FORCED_TRANSLATIONS), -1);
  const std::vector<int32_t> groups = PreprocUtilities::GetRiftGroups(segment);
  ASSERT_FALSE(groups.empty());
  // With the markup kept as text, the first token still carries 10 and the last 12.
  EXPECT_EQ(groups.front(), 10);
  EXPECT_EQ(groups.back(), 12);
  EXPECT_EQ(log.CountContaining("the markup is kept as text"), 1);
}

TEST(PreprocUniversalPreprocessingTest, IgnoringRiftGroupsKeepsTheMarkup) {
  ExtendedPreprocOptions options(i18n::languages::ENGLISH);
  options.ignore_rift_groups = true;
  const nlp::Segment segment =
      RunOnSegment("upp_todo=identity", "a <translation text=\"X\">p</translation>", options);
  EXPECT_EQ(PreprocUtilities::GetUserInput(segment), "a <translation text=\"X\">p</translation>");
  EXPECT_GT(segment.tokens_size(), 1);
  for (int32_t group : PreprocUtilities::GetRiftGroups(segment)) EXPECT_EQ(group, -1);
}

TEST(PreprocUniversalPreprocessingTest, SegmentsWithoutUserInput) {
  PreprocUniversalPreprocessing upp;
  // Only final punctuation is split, which is enough to see "there." become two tokens below.
  upp.Init("upp_todo=finalpunct");
  // Tokens but no user input: tokenised from the empty text.
  std::vector<std::unique_ptr<PreprocSegment>> owned;
  owned.push_back(std::make_unique<PreprocSegment>(new nlp::Segment));
  // A token with no USER_INPUT annotation: its text is not used; the empty user input is.
  owned[0]->AddToken("stale");
  owned[0]->GetOrAddTokenAnnotation(0, nlp::RIFT_GROUP)->add_labels()->set_value(3);
  upp.Tokenize(ExtendedPreprocOptions(i18n::languages::ENGLISH), &owned);
  EXPECT_EQ(owned[0]->NumTokens(), 0);
  EXPECT_EQ(PreprocUtilities::GetUserInput(*owned[0]), "");

  // With ignore_user_input the token texts are tokenised and no user input
  // or rift group is recorded.
  std::vector<nlp::Segment> segments;
  // Double blank and no user input: the segment has tokens "Hi" and "there." only.
  PreprocUtilities::TextToSegments("Hi  there.", &segments, true);
  owned.clear();
  owned.push_back(std::make_unique<PreprocSegment>(new nlp::Segment(segments[0])));
  ExtendedPreprocOptions options(i18n::languages::ENGLISH);
  options.ignore_user_input = true;
  upp.Tokenize(options, &owned);
  // The joined token texts "Hi there." are re-cut; the user input is not recorded and every group
  // is -1.
  EXPECT_EQ(PreprocUtilities::JoinPreprocSegmentTokens(*owned[0]), "Hi there .");
  EXPECT_FALSE(owned[0]->HasUserInputAnnotation());
  EXPECT_EQ(PreprocUtilities::GetRiftGroups(*owned[0]), (std::vector<int32_t>{-1, -1, -1}));
}

TEST(PreprocUniversalPreprocessingTest, SentencesThroughTheExtendedPreprocessor) {
  std::string error;
  auto preprocessor = ExtendedPreprocessor::Create(kSpecList, "", &error);
  ASSERT_NE(preprocessor, nullptr) << error;
  struct {
    int32_t language;
    std::string text;
    std::string expected;
  } cases[] = {
      {i18n::languages::ENGLISH, "Hello, world!", "Hello@0-5 ,@5-6 world@7-12 !@12-13"},
      {i18n::languages::ENGLISH, "I don't know.", "I@0-1 do@2-4 n't@4-7 know@8-12 .@12-13"},
      {i18n::languages::ENGLISH, "(see above)", "(@0-1 see@1-4 above@5-10 )@10-11"},
      {i18n::languages::ENGLISH, "It's 10:30pm.", "It@0-2 's@2-4 10:30@5-10 pm@10-12 .@12-13"},
      {i18n::languages::ENGLISH, "A well-known fact", "A@0-1 well@2-6 -@6-7 known@7-12 fact@13-17"},
      {i18n::languages::ENGLISH, "pages 10-20", "pages@0-5 10-20@6-11"},
      {i18n::languages::ENGLISH, "Wow!!! ok", "Wow@0-3 !!!@3-6 ok@7-9"},
      {i18n::languages::ENGLISH, "AT&T rocks :-)", "AT@0-2 &@2-3 T@3-4 rocks@5-10 :-)@11-14"},
      {i18n::languages::ENGLISH, "a\r\nb", "a@0-1 b@2-3"},
      {i18n::languages::ENGLISH, "wait\u2026", "wait@0-4 ...@4-7"},
      {i18n::languages::FRENCH, "l'homme est là.", "l'@0-2 homme@2-7 est@8-11 là@12-15 .@15-16"},
      {i18n::languages::FRENCH, "«Bonjour»", "«@0-2 Bonjour@2-9 »@9-11"},
      {i18n::languages::FRENCH, "Qu'est-ce que c'est?",
       "Qu'est@0-6 -@6-7 ce@7-9 que@10-13 c'est@14-19 ?@19-20"},
      {i18n::languages::GERMAN, "Das kostet 1.000,50 Euro.",
       "Das@0-3 kostet@4-10 1.000,50@11-19 Euro@20-24 .@24-25"},
      {i18n::languages::GERMAN, "„Hallo“, sagte er.",
       "\"@0-3 Hallo@3-8 \"@8-11 ,@11-12 sagte@13-18 er@19-21 .@21-22"},
      {i18n::languages::ARABIC, "عدد5", "عدد@0-6 5@6-7"},
      {i18n::languages::ARABIC, "مرحبا، عالم!", "مرحبا@0-10 ,@10-12 عالم@13-21 !@21-22"},
      {i18n::languages::THAI, "ราคา100บาท", "ราคา@0-12 100@12-15 บาท@15-24"},
      {i18n::languages::THAI, "ปี2019", "ปี@0-6 2019@6-10"},
      {i18n::languages::GERMAN, "Straße 5a", "Straße@0-7 5a@8-10"},
  };
  for (const auto& c : cases) {
    ExtendedPreprocOptions options(c.language);
    std::vector<nlp::Segment> segments;
    ASSERT_TRUE(preprocessor->Preprocess(options, "upp_noseg", c.text, &segments));
    EXPECT_EQ(Describe(segments), c.expected) << c.text;
    for (const nlp::Segment& segment : segments) {
      const std::string input = PreprocUtilities::GetUserInput(segment);
      // Checks that every token has text and an ordered, non-overlapping span inside the user
      // input.
      EXPECT_TRUE(PreprocUtilities::IsUserInputConsistent(segment)) << c.text;
    }
  }
}

TEST(PreprocUniversalPreprocessingTest, TabsMakeSegmentsAndOfflineTodoRuns) {
  std::string error;
  auto preprocessor = ExtendedPreprocessor::Create(kSpecList, "", &error);
  ASSERT_NE(preprocessor, nullptr) << error;
  std::vector<nlp::Segment> segments;
  // The TAB splits the input into two segments, each with its own offsets.
  ASSERT_TRUE(preprocessor->Preprocess(ExtendedPreprocOptions(i18n::languages::FRENCH), "upp",
                                       "l'ami\tdon't", &segments));
  ASSERT_EQ(segments.size(), 2u);
  // The offline todo splits clitics but has no contraction list.
  EXPECT_EQ(Describe(segments), "l'@0-2 ami@2-5 don't@0-5");
}

}  // namespace
}  // namespace nlp
