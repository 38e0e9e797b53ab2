/*
 * Tests ParserState's input, stack and gold accessors and its ownership of the transition state,
 * the parser locators reaching sentence features through "token", the offset focus rule, "token"
 * without nested functions, the rejection of index-family names at top level, and the
 * "tolvan_parser" parameter prefix of ReorderingFeatureExtractor.
 */
#include "nlp/tovi/components/dependencies/mobile/parser-features.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/dependencies/mobile/parser_state.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Sets only each token's word, so heads and labels start unset.
Sentence MakeSentence(const std::vector<std::string>& words) {
  Sentence sentence;
  for (const std::string& word : words) sentence.add_token()->set_word(word);
  return sentence;
}

// Records the token count Init saw and sets token 0's head 1 and label 2; the destructor raises
// the flag so the test can see when the state deletes it.
class RecordingTransitionState : public ParserTransitionState {
 public:
  explicit RecordingTransitionState(bool* destroyed) : destroyed_(destroyed) {}
  ~RecordingTransitionState() override { *destroyed_ = true; }
  void Init(ParserState* state) override {
    tokens_at_init = state->NumTokens();
    state->SetHeadAndLabel(0, 1, 2);
  }
  int tokens_at_init = -1;

 private:
  bool* destroyed_;
};

TEST(ParserStateTest, InputAndStack) {
  Sentence sentence = MakeSentence({"a", "b", "c", "d"});
  bool destroyed = false;
  // Ownership passes to the state below; the flag must stay false until the block closes.
  auto* transition = new RecordingTransitionState(&destroyed);
  {
    ParserState state(&sentence, transition);
    EXPECT_EQ(transition->tokens_at_init, 4);
    EXPECT_EQ(state.Head(0), 1);
    EXPECT_EQ(state.Label(0), 2);
    EXPECT_EQ(state.Head(1), -1);
    state.Advance();
    state.Advance();
    // After two Advance calls the next input is 2: offset 1 gives 3, -3 gives root -1, -4 gives
    // -2, and 2 would be 4, past the end, so -2.
    const std::pair<int, int> inputs[] = {{0, 2}, {1, 3}, {-3, -1}, {-4, -2}, {2, -2}};
    for (const auto& [offset, expected] : inputs) {
      EXPECT_EQ(state.Input(offset), expected) << offset;
    }
    state.Push(0);
    state.Push(3);
    // Stack(0) is the top; an index at or past the size, or below zero, gives -2.
    const std::pair<int, int> stack[] = {{0, 3}, {1, 0}, {2, -2}, {-1, -2}};
    for (const auto& [i, expected] : stack) EXPECT_EQ(state.Stack(i), expected) << i;
    EXPECT_EQ(state.Top(), 3);
    EXPECT_EQ(state.Pop(), 3);
    EXPECT_EQ(state.StackSize(), 1);
    // Set after the state was built and still seen by GoldHead, since the state reads the sentence
    // it points to.
    sentence.mutable_token(2)->set_head(0);
    EXPECT_EQ(state.GoldHead(2), 0);
    EXPECT_EQ(state.GoldHead(-1), -1);
    // Token 1 has no head set, so its gold head is -1 and its gold label 0.
    EXPECT_EQ(state.GoldHead(1), -1);
    EXPECT_EQ(state.GoldLabel(1), 0);
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

// Parse, Setup and Init run in that order and stop at the first failure; workspaces are requested
// only on success.
struct Built {
  ParserExtractor extractor;
  TaskContext context;
  WorkspaceRegistry registry;
  bool ok;
  explicit Built(const std::string& fel) {
    ok = extractor.Parse(fel) && extractor.Setup(&context) && extractor.Init(&context);
    if (ok) extractor.RequestWorkspaces(&registry);
  }
  // Each call starts from fresh workspaces and preprocesses before filling, then flattens the
  // values in feature order.
  std::vector<FeatureValue> Values(ParserState* state) {
    WorkspaceSet workspaces;
    workspaces.Reset(registry);
    extractor.Preprocess(&workspaces, state);
    FeatureVector features;
    extractor.FillFeatures(workspaces, *state, &features);
    std::vector<FeatureValue> values;
    for (int i = 0; i < features.size(); ++i) values.push_back(features.value(i));
    return values;
  }
};

TEST(ParserFeaturesTest, LocatorsReachSentenceFeatures) {
  Sentence sentence = MakeSentence({"ab", "cd", "ef", "gh"});
  ParserState state(&sentence, nullptr);
  state.Advance();  // next = 1
  state.Push(0);
  state.Push(2);
  Built built(
      "input.token.word-byte input(-2).token.word-byte stack(1).token { word-byte(-1) } "
      "stack.offset(1).token.word-byte input(2).offset(1).token.word-byte "
      "input(-1).offset(-1).token.word-byte");
  ASSERT_TRUE(built.ok);
  // Focus 1 'c'; root -1 -> 256; stack(1) = 0 -> 'b'; top 2 + 1 = 3 -> 'g';
  // input(2) = 3, +1 leaves the sentence -> 256; root - 1 -> 256.
  EXPECT_EQ(built.Values(&state), (std::vector<FeatureValue>{'c', 256, 'b', 'g', 256, 256}));
  const std::vector<FeatureType*>& types = built.extractor.feature_types();
  ASSERT_EQ(types.size(), 6u);
  // The braced nested form is written back as a dotted name.
  EXPECT_EQ(types[2]->name(), "stack(1).token.word-byte(-1)");
  EXPECT_EQ(types[5]->base(), 5);
}

TEST(ParserFeaturesTest, OffsetFocusRule) {
  Sentence sentence = MakeSentence({"a", "b", "c", "d"});
  ParserState state(&sentence, nullptr);
  FeatureModel model;
  // The locator reads its argument through the descriptor pointer, so model must outlive offset.
  ASSERT_TRUE(FELParser().Parse("offset(1)", &model));
  OffsetFeatureLocator offset;
  offset.set_descriptor(&model.feature(0));
  WorkspaceSet workspaces;
  // With 4 tokens and argument 1: 3 moves past the end, root -1 moves to 0, 2 to 3, and inputs -2
  // and 4 are already outside.
  const std::pair<int, int> cases[] = {{3, -2}, {-1, 0}, {2, 3}, {-2, -2}, {4, -2}};
  for (const auto& [focus, expected] : cases) {
    EXPECT_EQ(offset.GetFocus(workspaces, state, focus), expected) << focus;
  }
}

TEST(ParserFeaturesTest, TokenWithoutNestedFunctionsHasNoValue) {
  Sentence sentence = MakeSentence({"a"});
  ParserState state(&sentence, nullptr);
  FeatureModel model;
  ASSERT_TRUE(FELParser().Parse("token", &model));
  ParserTokenFeatureFunction token;
  token.set_descriptor(&model.feature(0));
  WorkspaceSet workspaces;
  EXPECT_EQ(token.Compute(workspaces, state, 0), -1);
}

TEST(ParserFeaturesTest, TopLevelNamesComeFromTheParserFamily) {
  ParserExtractor extractor;
  platform::ScopedAndroidLogCapture log;
  // "token" belongs only to the parser+index family, so naming it at top level fails and logs each
  // message once.
  EXPECT_FALSE(extractor.Parse("token.word-byte"));
  EXPECT_EQ(log.CountContaining("Unknown parser feature function component: token"), 1);
  EXPECT_EQ(log.CountContaining("Unknown RegisterableClass token"), 1);
}

TEST(ReorderingFeatureExtractorTest, ReadsTheParserPrefix) {
  TaskContext context;
  // Two ';'-separated spaces, each with one feature and an 8-wide embedding.
  context.SetParameter("tolvan_parser_features", "input.token.word-byte;stack.token.word-byte");
  context.SetParameter("tolvan_parser_embedding_names", "words;stack");
  context.SetParameter("tolvan_parser_embedding_dims", "8;8");
  ReorderingFeatureExtractor extractor;
  ASSERT_TRUE(extractor.Setup(&context));
  ASSERT_TRUE(extractor.Init(&context));
  WorkspaceRegistry registry;
  extractor.RequestWorkspaces(&registry);
  Sentence sentence = MakeSentence({"x", "y"});
  ParserState state(&sentence, nullptr);
  // Without Advance the input focus is token 0, 'x'; the pushed token 1, 'y', is the stack top.
  state.Push(1);
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  extractor.Preprocess(&workspaces, &state);
  // One feature vector per embedding space.
  std::vector<FeatureVector> features(2);
  extractor.FillFeatures(workspaces, state, &features);
  ASSERT_EQ(features[0].size(), 1);
  EXPECT_EQ(features[0].value(0), 'x');
  ASSERT_EQ(features[1].size(), 1);
  EXPECT_EQ(features[1].value(0), 'y');
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
