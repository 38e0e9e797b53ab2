/*
 * Tests SimplePosTagger end to end. Each test builds a model image from task parameters and
 * inputs, loads it through ModelTaskContext, tags sentences, and checks the written tags and the
 * captured ERROR logs.
 */
#include "nlp/tovi/components/postags/mobile/simple-pos-tagger.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "nlp/tovi/components/common/mobile/model-api.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using fixtures::AlignedImage;
using fixtures::LinearNetwork;
using fixtures::ReorderingModelParts;
using fixtures::SpaceSpec;
using fixtures::TagMap;
using fixtures::WriteReorderingModel;

// Tags from the first byte of each word: 'v' scores output 1, others output
// `other` (with `classes` outputs in all).
ReorderingModelParts TaggerModel(const std::vector<std::string>& tags, int classes,
                                 std::vector<float> bias) {
  // Only the "tolvan_simple_pos" parameters are set, because the classifier's feature extraction
  // reads that prefix.
  ReorderingModelParts parts;
  parts.parameters["tolvan_simple_pos_features"] = "word-byte";
  parts.parameters["tolvan_simple_pos_embedding_names"] = "bytes";
  parts.parameters["tolvan_simple_pos_embedding_dims"] = "1";
  std::vector<float> weights(classes, 0.0f);
  // A word starting with 'v' adds 10 to output 1 only; the other outputs get just their bias.
  weights[1] = 10.0f;
  parts.inputs["pos-network"] =
      LinearNetwork({SpaceSpec{"word-byte", 257, {{'v', 1.0f}}, weights}}, bias)
          .SerializeAsString();
  // The tag order here is the output order, so tags[k] names output k.
  parts.inputs["tag-map"] = TagMap(tags);
  return parts;
}

Sentence Words(const std::vector<std::string>& words) {
  Sentence sentence;
  for (const std::string& word : words) sentence.add_token()->set_word(word);
  return sentence;
}

TEST(SimplePosTaggerTest, TagsEveryTokenWithTheBestTag) {
  // Equal scores for outputs 0 and 2 pick tag 0.
  AlignedImage image(WriteReorderingModel(TaggerModel({"NN", "VB", "JJ"}, 3, {1, 0, 1})));
  ModelTaskContext context("tagger", image.data(), image.size());
  SimplePosTagger tagger(&context);
  Sentence sentence = Words({"dogs", "void", "x"});
  ASSERT_TRUE(tagger.Tag(&sentence));
  EXPECT_EQ(sentence.token(0).tag(), "NN");
  EXPECT_EQ(sentence.token(1).tag(), "VB");
  EXPECT_EQ(sentence.token(2).tag(), "NN");
  // With no tokens the loop never runs, so Tag succeeds; a null sentence fails.
  Sentence empty;
  EXPECT_TRUE(tagger.Tag(&empty));
  EXPECT_FALSE(tagger.Tag(nullptr));
}

TEST(SimplePosTaggerTest, OutputPastTheTagListStopsTagging) {
  // Four outputs, two tags; output 3 wins for words not starting with 'v'.
  AlignedImage image(WriteReorderingModel(TaggerModel({"NN", "VB"}, 4, {0, 0, 0, 5})));
  ModelTaskContext context("tagger", image.data(), image.size());
  SimplePosTagger tagger(&context);
  Sentence sentence = Words({"vat", "dog", "vim"});
  // Created before Tag so that the count covers the ERROR logged while tagging.
  platform::ScopedAndroidLogCapture log;
  EXPECT_FALSE(tagger.Tag(&sentence));
  EXPECT_EQ(log.CountContaining("Invalid POS tag index 3 not in [0, 2)"), 1);
  // The token tagged before the failure keeps its tag, and the tokens after it get none.
  EXPECT_EQ(sentence.token(0).tag(), "VB");
  EXPECT_FALSE(sentence.token(1).has_tag());
  EXPECT_FALSE(sentence.token(2).has_tag());
}

// Each case breaks one input or parameter of an otherwise working model. Because Load returns at
// the first failure, each message is expected exactly once.
TEST(SimplePosTaggerTest, LoadFailuresLeaveATaggerThatTagsNothing) {
  struct Case {
    const char* name;
    ReorderingModelParts parts;
    const char* message;
  };
  std::vector<Case> cases;
  ReorderingModelParts no_network = TaggerModel({"NN", "VB"}, 2, {0, 0});
  no_network.inputs.erase("pos-network");
  cases.push_back({"no network", no_network, "Unable to find pos-network TaskInput bytes"});
  ReorderingModelParts no_tags = TaggerModel({"NN", "VB"}, 2, {0, 0});
  no_tags.inputs.erase("tag-map");
  cases.push_back({"no tags", no_tags, "Unable to find tag-map TaskInput bytes"});
  ReorderingModelParts bad_tags = TaggerModel({"NN", "VB"}, 2, {0, 0});
  // A tag map that ReadTerms rejects.
  bad_tags.inputs["tag-map"] = "2\nNN 1\nVB 2\n";
  cases.push_back({"bad tags", bad_tags, "Unable to parse term frequency map"});
  ReorderingModelParts bad_network = TaggerModel({"NN", "VB"}, 2, {0, 0});
  // Bytes that do not parse as an EmbeddingNetworkProto.
  bad_network.inputs["pos-network"] = "\xff";
  cases.push_back(
      {"bad network", bad_network, "Unable to parse EmbeddingNetworkProto for pos-network"});
  ReorderingModelParts bad_features = TaggerModel({"NN", "VB"}, 2, {0, 0});
  // An unregistered feature name makes the extractor's Setup fail inside the classifier's Build.
  bad_features.parameters["tolvan_simple_pos_features"] = "no-such-feature";
  cases.push_back(
      {"bad features", bad_features, "Unable to initialize POS taggers feature extractors"});
  for (const Case& c : cases) {
    // Scoped per case, so each count sees only that case's logs.
    platform::ScopedAndroidLogCapture log;
    AlignedImage image(WriteReorderingModel(c.parts));
    ModelTaskContext context("tagger", image.data(), image.size());
    SimplePosTagger tagger(&context);
    EXPECT_EQ(log.CountContaining(c.message), 1) << c.name << ": " << log.AllText();
    Sentence sentence = Words({"a"});
    EXPECT_FALSE(tagger.Tag(&sentence)) << c.name;
  }
  platform::ScopedAndroidLogCapture log;
  // Load logs and returns before any input lookup.
  SimplePosTagger null_tagger(nullptr);
  EXPECT_EQ(log.CountContaining("null context"), 1);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
