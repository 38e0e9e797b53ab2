/*
 * Exercises the embedding extractor end to end: absent parameters, three spaces whose vectors are
 * filled and cleared, and the Setup failures with their logged messages.
 */
#include "nlp/tovi/components/common/mobile/embedding-feature-extractor.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

TEST(EmbeddingFeatureExtractorTest, AbsentParametersGiveNoSpaces) {
  TaskContext context;
  EmbeddingFeatureExtraction extraction("seg");
  ASSERT_TRUE(extraction.mutable_extractor()->Setup(&context));
  // Setup has to come first, because InitFeatureExtraction initializes the extractors that Setup
  // created.
  ASSERT_TRUE(extraction.InitFeatureExtraction(&context));
  EXPECT_EQ(extraction.mutable_extractor()->NumEmbeddings(), 0);
  Sentence sentence;
  sentence.add_token()->set_word("x");
  WorkspaceSet workspaces;
  extraction.Preprocess(&workspaces, &sentence);
  std::vector<FeatureVector> features;
  // With zero spaces, the size check passes on an empty vector and nothing is filled.
  extraction.extractor().FillFeatures(workspaces, sentence, 0, &features);
  EXPECT_TRUE(features.empty());
}

TEST(EmbeddingFeatureExtractorTest, SpacesFillTheirOwnVectorsAndClearThem) {
  TaskContext context;
  // The trailing ";" yields a third, empty FEL text, which makes three spaces. "other_features"
  // has a different prefix and is never read.
  context.SetParameter("seg_features", "word-byte offset(1).word-byte;hashed-char-ngrams(size=1);");
  context.SetParameter("seg_embedding_names", "bytes;chars;empty");
  context.SetParameter("seg_embedding_dims", "4;0x8;2");
  context.SetParameter("other_features", "nothing-registered");
  EmbeddingFeatureExtraction extraction("seg");
  SentenceEmbeddingFeatureExtractor* extractor = extraction.mutable_extractor();
  ASSERT_TRUE(extractor->Setup(&context));
  ASSERT_TRUE(extraction.InitFeatureExtraction(&context));
  ASSERT_EQ(extractor->NumEmbeddings(), 3);
  EXPECT_EQ(extractor->feature_specs()[2], "");
  EXPECT_EQ(extractor->embedding_names()[1], "chars");
  EXPECT_EQ(extractor->embedding_dims(), (std::vector<int32_t>{4, 8, 2}));
  // Bases restart in every space.
  EXPECT_EQ(extractor->feature_extractors()[1]->feature_types()[0]->base(), 0);

  Sentence sentence;
  sentence.add_token()->set_word("ab");
  sentence.add_token()->set_word("c");
  WorkspaceSet workspaces;
  extraction.Preprocess(&workspaces, &sentence);
  std::vector<FeatureVector> features(3);
  // The second round shows that FillFeatures clears each vector first; otherwise space 0 would
  // hold four features instead of two.
  for (int round = 0; round < 2; ++round) {
    extractor->FillFeatures(workspaces, sentence, 0, &features);
    ASSERT_EQ(features[0].size(), 2);
    // At focus 0, word-byte gives the first byte of "ab", and offset(1).word-byte gives the first
    // byte of the next token, "c".
    EXPECT_EQ(features[0].value(0), 'a');
    EXPECT_EQ(features[0].value(1), 'c');
    // Within a space, bases grow from type to type; space 1's first type starts at 0 again.
    EXPECT_EQ(features[0].type(1)->base(), 1);
    EXPECT_EQ(features[1].size(), 2);
    EXPECT_EQ(features[2].size(), 0);
  }
}

TEST(EmbeddingFeatureExtractorTest, Failures) {
  struct Case {
    const char* features;
    const char* dims;
    const char* message;
  };
  // Dims are parsed before any FEL text, so the first two cases fail in the base Setup. The last
  // two fail in the derived Setup while parsing a FEL text.
  const Case cases[] = {
      {"word-byte", "4;;2", "Unable to parse \n"},
      {"word-byte", "four", "Unable to parse four"},
      {"word-byte;unknown-function", "4;4", "Unknown sentence+index feature function component: "
                                            "unknown-function"},
      {"word-byte(", "4", "Error parsing the FEL spec word-byte("},
  };
  for (const Case& c : cases) {
    TaskContext context;
    context.SetParameter("p_features", c.features);
    context.SetParameter("p_embedding_dims", c.dims);
    SentenceEmbeddingFeatureExtractor extractor("p");
    platform::ScopedAndroidLogCapture log;
    // Setup returns false at the first failing step, and the captured log must contain that step's
    // message.
    EXPECT_FALSE(extractor.Setup(&context)) << c.features;
    EXPECT_NE(log.AllText().find(c.message), std::string::npos) << log.AllText();
  }
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
