/*
 * Drives each character feature through a SentenceExtractor in the order the extractor needs:
 * Parse, Setup, Init, RequestWorkspaces, then Preprocess once per sentence and FillFeatures once
 * per focus. The context's provider parameter names the static provider. The expected ids follow
 * from the built-in vocabularies: a space is 6000, an unknown character 6001 and outside 6002,
 * while an unknown pair is 15000 and outside 15001. Other tests check that Init fails and logs
 * once per feature when no provider is registered under the given name, and that the parser-state
 * variants give the root focus ids of its own.
 */
#include "nlp/tovi/components/segmentation/mobile/segmentation-features.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/dependencies/mobile/parser_state.h"
#include "nlp/tovi/components/segmentation/mobile/parser-segmentation-features.h"
#include "nlp/tovi/components/segmentation/mobile/segmenter-utils.h"
#include "nlp/tovi/components/segmentation/mobile/static-model-provider.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Values of every feature of `fel` at each focus in [-1, n], for `text`.
std::vector<std::vector<int64_t>> Evaluate(const std::string& fel, const std::string& text) {
  // The provider must be set before Init, because "char" and "char-bigram" look it up there and
  // fail without it.
  TaskContext context;
  context.SetParameter("segmentation-model-provider-#%12", segmenter::StaticModelProviderName());
  SentenceExtractor extractor;
  EXPECT_TRUE(extractor.Parse(fel));
  EXPECT_TRUE(extractor.Setup(&context));
  EXPECT_TRUE(extractor.Init(&context));
  WorkspaceRegistry registry;
  extractor.RequestWorkspaces(&registry);
  Sentence sentence;
  // One token per UTF-8 character, so "中国人" gives three tokens.
  segmenter::BuildCharSentence(text, &sentence);
  WorkspaceSet workspaces;
  // Reset from the filled registry before Preprocess, so that every workspace index a feature
  // requested exists.
  workspaces.Reset(registry);
  extractor.Preprocess(&workspaces, &sentence);
  std::vector<std::vector<int64_t>> values;
  // Both -1 and token_size() lie outside the sentence, so n characters give n + 2 rows; "中国人"
  // gives 5.
  for (int focus = -1; focus <= sentence.token_size(); ++focus) {
    FeatureVector features;
    extractor.FillFeatures(workspaces, sentence, focus, &features);
    values.emplace_back();
    for (int i = 0; i < features.size(); ++i) values.back().push_back(features.value(i));
  }
  return values;
}

TEST(SegmentationFeaturesTest, CharAndBigramIdsWithTheBuiltInVocabularies) {
  // Values come out in the order written: the bigram, the char three positions back, then the char
  // at the focus.
  const auto values = Evaluate("char-bigram offset(-3).char char", "中国人");
  // focus -1, 0, 1, 2, 3
  ASSERT_EQ(5u, values.size());
  EXPECT_EQ((std::vector<int64_t>{15001, 6002, 6002}), values[0]);
  EXPECT_EQ(0, values[1][0]);       // "中国"
  EXPECT_EQ(6002, values[1][1]);    // offset(-3) leaves the text
  EXPECT_EQ(15001, values[3][0]);   // the last character has no bigram
  // Past the end: outside ids, but offset(-3) reaches back to 中.
  EXPECT_EQ(15001, values[4][0]);
  // At focus 3, offset(-3) lands on focus 0, so it must equal the plain char value at focus 0.
  EXPECT_EQ(values[1][2], values[4][1]);
  EXPECT_EQ(6002, values[4][2]);

  // A space gets 6000 whatever the vocabulary holds; an unknown character
  // (private use) 6001; an unknown pair 15000.
  const auto spaced = Evaluate("char char-bigram", " \xEE\x80\x81");
  // The text starts with a space, so its char id is 6000. The pair of the space and the character
  // after it is not in the bigram vocabulary, so it gets 15000.
  EXPECT_EQ(6000, spaced[1][0]);
  EXPECT_EQ(15000, spaced[1][1]);
  EXPECT_EQ(6001, spaced[2][0]);
}

TEST(SegmentationFeaturesTest, HashedCharRange) {
  // With the default char_id_dimension of 1000, outside is 999 and characters hash into [0, 999).
  const auto values = Evaluate("hashed-char", "中国人abc");
  EXPECT_EQ(999, values.front()[0]);
  EXPECT_EQ(999, values.back()[0]);
  for (size_t i = 1; i + 1 < values.size(); ++i) {
    EXPECT_GE(values[i][0], 0);
    EXPECT_LT(values[i][0], 999);
  }
  // The hash depends only on the character, so 中 at focus 0 of "中" matches 中 at focus 1 of "x中".
  EXPECT_EQ(Evaluate("hashed-char", "中")[1], Evaluate("hashed-char", "x中")[2]);
}

TEST(SegmentationFeaturesTest, InitWithoutProviderFails) {
  platform::ScopedAndroidLogCapture capture;
  for (const char* fel : {"char", "char-bigram"}) {
    TaskContext context;
    context.SetParameter("segmentation-model-provider-#%12", "no-such-provider");
    SentenceExtractor extractor;
    ASSERT_TRUE(extractor.Parse(fel));
    ASSERT_TRUE(extractor.Setup(&context));
    EXPECT_FALSE(extractor.Init(&context)) << fel;
  }
  // One ERROR per failed Init, one for each of the two features.
  EXPECT_EQ(2, capture.CountContaining("No segmentation model provider"));
}

TEST(SegmentationFeaturesTest, ParserVariantsGiveTheRootItsOwnValue) {
  TaskContext context;
  context.SetParameter("segmentation-model-provider-#%12", segmenter::StaticModelProviderName());
  FeatureExtractor<ParserState, int> extractor;
  ASSERT_TRUE(extractor.Parse("char char-bigram"));
  ASSERT_TRUE(extractor.Setup(&context));
  ASSERT_TRUE(extractor.Init(&context));
  // Ids run from 0 to 6003, where 6003 is the root's own id above the outside id 6002.
  EXPECT_EQ(6004, extractor.feature_types()[0]->GetDomainSize());
  WorkspaceRegistry registry;
  extractor.RequestWorkspaces(&registry);
  Sentence sentence;
  segmenter::BuildCharSentence("中国", &sentence);
  ParserState state(&sentence, nullptr);
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  extractor.Preprocess(&workspaces, &state);
  FeatureVector root, first;
  // For a ParserState, focus -1 is the root.
  extractor.FillFeatures(workspaces, state, -1, &root);
  extractor.FillFeatures(workspaces, state, 0, &first);
  ASSERT_EQ(2, root.size());
  EXPECT_EQ(6003, root.value(0));
  EXPECT_EQ(15002, root.value(1));
  EXPECT_EQ(0, first.value(1));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
