/*
 * Tests the word-piece component both through an ExtendedPreprocessor built from a
 * dictionary-style spec and directly on one hand-made segment via RunOnTokens. Models come from
 * HelloModel or a damaged copy of it, serialised and passed as raw option values. Preprocess
 * returns both the segments and the flattened decoder line, so annotate mode can be checked on the
 * line while token texts stay as they were. The cases cover both modes, empty tokens, unknown
 * characters, words the model cannot encode, empty exception pieces, and option checking against
 * the fatal paths of Init.
 */
#include "nlp/preproc/internal/preproc_wordpiecemodel_mobile.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/components/component_utilities.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "platform/android/testing/log_capture.h"

namespace {

using ::morva_nmt::fixtures::AddMerge;
using ::morva_nmt::fixtures::MarkedModel;
using ::morva_nmt::fixtures::SerializeWordPieceModel;
using ::morva_nmt::fixtures::WordPieceModelParts;
using ::testing::HasSubstr;
using Pieces = std::vector<std::string>;

// In the expectations below, every encoded word starts with this piece, and an empty word encodes
// to it alone.
const std::string kBow = "\xE2\x96\x81";
// A character HelloModel does not know; consecutive ones come out as one joined piece.
const std::string kSnow = "\xE2\x98\x83";

// "hello" -> "▁hel" "lo"; other words of h, e, l, o, w, r, d letter by letter.
WordPieceModelParts HelloModel() {
  WordPieceModelParts parts = MarkedModel({"h", "e", "l", "o", "w", "r", "d"});
  // With these four merges, "hello" becomes kBow+"hel" and "lo"; "world" has no merge after the
  // mark, so it stays the mark plus single letters.
  AddMerge(&parts, kBow, "h", 20);
  AddMerge(&parts, kBow + "h", "e", 21);
  AddMerge(&parts, kBow + "he", "l", 22);
  AddMerge(&parts, "l", "o", 23);
  return parts;
}

// The spec a dictionary adds for its word-piece model.
std::string Spec(const std::string& model, const std::string& more_options = "") {
  std::string spec = "PreprocWordPieceModelMobile/wpm" + more_options + ":model_pb_str";
  // The serialised model is binary and is appended as a raw option value.
  AppendRawOptionValue(model, &spec);
  return spec;
}

struct PipelineRun {
  std::vector<nlp::Segment> segments;
  std::string line;  // the decoder's input line
};

PipelineRun Preprocess(const std::string& spec_list, const std::string& text) {
  std::string error;
  std::unique_ptr<ExtendedPreprocessor> pipeline =
      ExtendedPreprocessor::Create(spec_list, "", &error);
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a helper that returns a value; on
  // failure an empty run comes back and the callers' size assertions fail.
  EXPECT_NE(pipeline, nullptr) << error;
  PipelineRun run;
  if (pipeline == nullptr) return run;
  EXPECT_TRUE(pipeline->Preprocess(ExtendedPreprocOptions(0), "wpm", text, &run.segments));
  // As the tests below show, this line carries annotated pieces while the tokens' own texts are
  // unchanged.
  run.line = PreprocUtilities::SegmentsToText(run.segments);
  return run;
}

Pieces TokenTexts(const nlp::Segment& segment) {
  Pieces texts;
  for (const nlp::Token& token : segment.tokens()) texts.push_back(token.text());
  return texts;
}

TEST(PreprocWordPieceModelMobileTest, AnnotatesThroughTheExtendedPreprocessor) {
  const PipelineRun run = Preprocess(Spec(SerializeWordPieceModel(HelloModel())), "hello world");
  // "world" gets no merge, so it appears as the mark followed by its five letters.
  EXPECT_EQ(run.line, kBow + "hel lo " + kBow + " w o r l d");
  ASSERT_EQ(run.segments.size(), 1u);
  const nlp::Token& hello = run.segments[0].tokens(0);
  EXPECT_EQ(hello.text(), "hello");
  const int index = PreprocSegment::FindTokenAnnotation(hello, nlp::REPLACEMENT_TEXT);
  ASSERT_GE(index, 0);
  ASSERT_EQ(hello.annotations(index).labels_size(), 1);
  EXPECT_EQ(hello.annotations(index).labels(0).text(), kBow + "hel lo");
}

TEST(PreprocWordPieceModelMobileTest, TokenizesThroughTheExtendedPreprocessor) {
  const PipelineRun run =
      Preprocess(Spec(SerializeWordPieceModel(HelloModel()), ":mode=Tokenize"), "hello wo");
  ASSERT_EQ(run.segments.size(), 1u);
  // The single token "hello wo" becomes five tokens: two pieces for "hello", then the mark, "w"
  // and "o".
  EXPECT_EQ(TokenTexts(run.segments[0]), (Pieces{kBow + "hel", "lo", kBow, "w", "o"}));
  EXPECT_EQ(run.line, kBow + "hel lo " + kBow + " w o");
}

TEST(PreprocWordPieceModelMobileTest, WithoutModelNothingChanges) {
  // Without a model option the component is still created, but it leaves tokens, annotations and
  // the line alone.
  const PipelineRun run = Preprocess("PreprocWordPieceModelMobile/wpm", "hello world");
  ASSERT_EQ(run.segments.size(), 1u);
  EXPECT_EQ(TokenTexts(run.segments[0]), (Pieces{"hello", "world"}));
  const nlp::Token& hello = run.segments[0].tokens(0);
  EXPECT_LT(PreprocSegment::FindTokenAnnotation(hello, nlp::REPLACEMENT_TEXT), 0);
  EXPECT_EQ(run.line, "hello world");
}

// Runs the component directly on one segment of the given token texts.
Pieces RunOnTokens(const std::string& options, const Pieces& tokens, bool annotate) {
  nlp::PreprocWordPieceModelMobile component;
  component.Init(options);
  // Guards mode parsing; callers pass "TOKENIZE", "tokenize" or no mode at all.
  EXPECT_EQ(component.GetMode(), annotate ? nlp::PREPROC_ANNOTATE : nlp::PREPROC_TOKENIZE);
  std::vector<std::unique_ptr<PreprocSegment>> segments;
  segments.push_back(std::make_unique<PreprocSegment>(new nlp::Segment));
  for (const std::string& token : tokens) segments[0]->AddToken(token);
  const ExtendedPreprocOptions options_for_run(0);
  Pieces result;
  if (annotate) {
    component.Annotate(options_for_run, &segments);
    for (const nlp::Token& token : segments[0]->segment()->tokens()) {
      // Annotate mode must not touch a token's text; its pieces are read back from the output
      // text.
      EXPECT_EQ(token.text(), token.output_text());
      result.push_back(PreprocUtilities::GetTokenOutputText(token));
    }
  } else {
    component.Tokenize(options_for_run, &segments);
    result = TokenTexts(*segments[0]->segment());
  }
  return result;
}

TEST(PreprocWordPieceModelMobileTest, TokensInBothModes) {
  const std::string options =
      "model_pb_str" + RawOptionValue(SerializeWordPieceModel(HelloModel()));
  struct Case {
    const char* name;
    Pieces tokens;
    Pieces tokenized;
    Pieces annotated;
  };
  // Each case gives the expected result in tokenize mode (one entry per resulting token) and in
  // annotate mode (one joined entry per input token).
  const std::vector<Case> cases = {
      {"two words in one token", {"hello wo"}, {kBow + "hel", "lo", kBow, "w", "o"},
       {kBow + "hel lo " + kBow + " w o"}},
      {"empty token", {""}, {kBow}, {kBow}},
      {"unknown characters", {"h" + kSnow + kSnow + "e", kSnow},
       {kBow + "h", kSnow + kSnow, "e", kBow, kSnow},
       {kBow + "h " + kSnow + kSnow + " e", kBow + " " + kSnow}},
      {"unknown characters of adjacent words join", {kSnow + " " + kSnow + " o"},
       {kBow, kSnow + kSnow, kBow, "o"}, {kBow + " " + kSnow + kSnow + " " + kBow + " o"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunOnTokens(options + ":mode=TOKENIZE", c.tokens, false), c.tokenized);
    EXPECT_EQ(RunOnTokens(options, c.tokens, true), c.annotated);
  }
}

TEST(PreprocWordPieceModelMobileTest, TokenTheModelCannotEncodeIsKept) {
  const std::string options =
      "model_pb_str" + RawOptionValue(SerializeWordPieceModel(HelloModel()));
  platform::ScopedAndroidLogCapture log;
  // 'h' is a known character (it has a symbol) but no unit: words with it
  // fail, and a token all of whose words fail keeps its text.
  WordPieceModelParts no_unit = HelloModel();
  no_unit.units.erase(no_unit.units.begin() + 2);  // "h"
  const std::string broken = "model_pb_str" + RawOptionValue(SerializeWordPieceModel(no_unit));
  // "he" fails and keeps its text, and "" becomes the mark. In "o he" only "o" encodes, so that
  // token becomes the mark and "o", with no error.
  EXPECT_EQ(RunOnTokens(broken + ":mode=tokenize", {"he", "", "o he"}, false),
            (Pieces{"he", kBow, kBow, "o"}));
  EXPECT_EQ(RunOnTokens(broken, {"he", "o"}, true), (Pieces{"he", kBow + " o"}));
  // One error per mode for "he"; "o he" logs none because its pieces are not empty.
  EXPECT_EQ(log.CountContaining("No word piece for token 'he'"), 2);
  // A character the model does not know at all is no failure.
  EXPECT_EQ(RunOnTokens(options + ":mode=tokenize", {"x"}, false), (Pieces{kBow, "x"}));

  // An empty exception word gives an empty piece, which cannot become a
  // token: it is dropped.
  WordPieceModelParts empty_exception = HelloModel();
  empty_exception.exceptions = {""};
  const std::string with_empty =
      "model_pb_str" + RawOptionValue(SerializeWordPieceModel(empty_exception));
  // "o  o" splits into "o", "" and "o"; the middle word's empty piece is dropped, while the
  // separate empty token still becomes the mark.
  EXPECT_EQ(RunOnTokens(with_empty + ":mode=tokenize", {"o  o", ""}, false),
            (Pieces{kBow, "o", kBow, "o", kBow}));
  // Annotate mode keeps that empty piece, which shows as the double space.
  EXPECT_EQ(RunOnTokens(with_empty, {"o  o"}, true), (Pieces{kBow + " o  " + kBow + " o"}));
}

TEST(PreprocWordPieceModelMobileTest, OptionsAreCheckedBeforeTheyCanEndTheProcess) {
  nlp::PreprocWordPieceModelMobile component;
  // Removing these entries makes the model fail to load, with the reason expected below.
  WordPieceModelParts no_unk = HelloModel();
  no_unk.symbols.erase(no_unk.symbols.begin() + 1);
  no_unk.units.erase(no_unk.units.begin() + 1);
  struct Case {
    std::string options;
    const char* reason;  // null: accepted
  };
  const std::vector<Case> cases = {
      {"", nullptr},
      {"mode=Tokenize", nullptr},
      {"mode=annotate:model_pb_str=", nullptr},
      {"mode=split", "Unsupported mode: split"},
      {"max=3", "Unknown option: max=3"},
      {"model_pb_str" + RawOptionValue("\x0a\xff"), "do not parse"},
      {"model_pb_str" + RawOptionValue(SerializeWordPieceModel(no_unk)),
       "Model contains 0 UNKCHAR, expected 1."},
      {"model_pb_str=#BINDATA#9:ab", "BINDATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::string error;
    // One instance serves every case, as ValidateOptions is const.
    const bool valid = component.ValidateOptions(c.options, &error);
    EXPECT_EQ(valid, c.reason == nullptr) << error;
    if (c.reason != nullptr) {
      EXPECT_THAT(error, HasSubstr(c.reason));
    }
  }
  // A dictionary's spec list with a bad model fails to build its pipeline.
  std::string error;
  // The load failure text has to reach the error reported by Create.
  EXPECT_EQ(ExtendedPreprocessor::Create(Spec(SerializeWordPieceModel(no_unk)), "", &error),
            nullptr);
  EXPECT_THAT(error, HasSubstr("word-piece model does not load"));

  nlp::PreprocWordPieceModelMobile fresh;
  // EXPECT_DEATH runs each Init in a separate process, so fresh carries nothing from one call to
  // the next.
  EXPECT_DEATH(fresh.Init("mode=split"), "Unsupported mode: split");
  EXPECT_DEATH(fresh.Init("max=3"), "Unknown option: max=3");
  // The CHECK message quotes the failed expression; the parentheses are escaped because the
  // matcher is a regular expression.
  EXPECT_DEATH(fresh.Init("model_pb_str" + RawOptionValue(SerializeWordPieceModel(no_unk))),
               "wpm_->LoadFromPbStr\\(model_pb_str\\)");
}

}  // namespace
