/*
 * Checks the reordering feature functions on a small model image, and checks that Init fails on
 * model data those functions cannot serve. The fixture writes a model with a tag map, a cluster
 * map and a hash dimension, and opens a ModelTaskContext over it. It then runs the sort transition
 * system on a four-word sentence. Values takes one feature specification through Parse, Setup,
 * Init, workspace requests and FillFeatures, in that order, and records the domain of its last
 * feature type, so each case checks values and domain together.
 */
#include "nlp/tovi/components/reordering/sort/mobile/reordering-parser-features.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "nlp/tovi/components/common/mobile/model-api.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-transitions.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "platform/android/testing/log_capture.h"
#include "nlp/approx_map/testing/approx_map_writer.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using fixtures::AlignedImage;
using fixtures::ReorderingModelParts;
using fixtures::TagMap;
using fixtures::WriteReorderingModel;

// Serialises the word-to-cluster entries into approx-map bytes; a failed write is recorded as a
// test failure, but the bytes are returned anyway.
std::string ClusterMap(const std::map<std::string, long long>& entries) {
  nlp::fixtures::SegmentWriter out(1);
  nlp::fixtures::TableOptions options;
  nlp::fixtures::TableStats stats;
  EXPECT_TRUE(nlp::fixtures::WriteApproxMap(entries, 5, options, &out, &stats));
  return out.bytes();
}

// A registered model holding a tag map and a cluster map, and a sentence
// "x y z w" with tags NN, JJ, (none), XX after the actions SH SH SW.
class ReorderingFeaturesTest : public ::testing::Test {
 protected:
  ReorderingFeaturesTest() {
    ReorderingModelParts parts;
    // The tags are numbered in the order listed (NN 0, VB 1, JJ 2), so unknown is 3, outside is 4
    // and the domain is 5, as the cases below expect.
    parts.inputs["tag-map"] = TagMap({"NN", "VB", "JJ"});
    // x, y and z map to clusters 0, 1 and 2; w is absent, so it takes the unknown value 3, and a
    // focus outside the sentence takes 4.
    parts.inputs["approx-map-clusters"] = ClusterMap({{"x", 0}, {"y", 1}, {"z", 2}});
    // Used by hashed-word as both its modulus and its domain size; without it that Init fails, as
    // the last test shows.
    parts.parameters["hashed_word_dimension"] = "1000";
    image_ = std::make_unique<AlignedImage>(WriteReorderingModel(parts));
    context_ = std::make_unique<ModelTaskContext>("features", image_->data(), image_->size());
    for (const char* word : {"x", "y", "z", "w"}) sentence_.add_token()->set_word(word);
    sentence_.mutable_token(0)->set_tag("NN");
    sentence_.mutable_token(1)->set_tag("JJ");
    // Token 2 has no tag and token 3 has a tag absent from the map; both give the unknown tag
    // value 3.
    sentence_.mutable_token(3)->set_tag("XX");
    state_ = std::make_unique<ParserState>(&sentence_, system_->NewState(false));
    for (ParserAction action : {0, 0, 1}) system_->Perform(action, state_.get());
  }

  // The values of `fel` (one parser-family function) on the state; the
  // extractor must set up and initialise.
  std::vector<FeatureValue> Values(const std::string& fel) {
    FeatureExtractor<ParserState> extractor;
    std::vector<FeatureValue> values;
    EXPECT_TRUE(extractor.Parse(fel)) << fel;
    EXPECT_TRUE(extractor.Setup(context_.get())) << fel;
    EXPECT_TRUE(extractor.Init(context_.get())) << fel;
    WorkspaceRegistry registry;
    extractor.RequestWorkspaces(&registry);
    WorkspaceSet workspaces;
    workspaces.Reset(registry);
    FeatureVector features;
    extractor.FillFeatures(workspaces, *state_, &features);
    for (int i = 0; i < features.size(); ++i) values.push_back(features.value(i));
    // Domain of the last feature type, or 0 when the specification produced none; it always
    // belongs to the most recent Values call.
    last_domain_ = extractor.feature_types().empty()
                       ? 0
                       : extractor.feature_types().back()->GetDomainSize();
    return values;
  }

  std::unique_ptr<ParserTransitionSystem> system_{ParserTransitionSystem::Create("sort")};
  std::unique_ptr<AlignedImage> image_;
  std::unique_ptr<ModelTaskContext> context_;
  Sentence sentence_;
  std::unique_ptr<ParserState> state_;
  int64_t last_domain_ = 0;
};

TEST_F(ReorderingFeaturesTest, LocatorsAndValues) {
  // Stack: 1; input: 0 (swapped), 2, 3.
  struct Case {
    std::string fel;
    std::vector<FeatureValue> values;
    int64_t domain;
  };
  // sort-input(1) is word 2 (z, untagged, cluster 2) and sort-input(2) is word 3 (w, tag XX). Word
  // 1 has no chain links yet, so precedes and follows give the outside tag value 4. Foci outside
  // the sentence give outside values, or no value at all for has-swapped-while-sorting.
  const std::vector<Case> cases = {
      {"sort-input.has-swapped-while-sorting", {1}, 2},
      {"sort-input(1).has-swapped-while-sorting", {0}, 2},
      {"sort-input(3).has-swapped-while-sorting", {}, 2},
      {"stack.offset(-2).has-swapped-while-sorting", {}, 2},
      {"sort-input.no-vendrit-tag", {0}, 5},
      {"stack.no-vendrit-tag", {2}, 5},
      {"sort-input(1).no-vendrit-tag", {3}, 5},
      {"sort-input(2).no-vendrit-tag", {3}, 5},
      {"sort-input(5).no-vendrit-tag", {4}, 5},
      {"stack.precedes.no-vendrit-tag", {4}, 5},
      {"stack.follows.no-vendrit-tag", {4}, 5},
      {"stack.span-rightmost.no-vendrit-tag", {2}, 5},
      {"stack.approx-map-cluster", {1}, 5},
      {"sort-input(1).approx-map-cluster", {2}, 5},
      {"sort-input(5).approx-map-cluster", {4}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Values(c.fel), c.values) << c.fel;
    EXPECT_EQ(last_domain_, c.domain) << c.fel;
  }
  // The hash itself is not fixed; it only has to fall below the dimension 1000, which is also the
  // domain.
  const std::vector<FeatureValue> hashed = Values("stack.hashed-word");
  ASSERT_EQ(hashed.size(), 1u);
  EXPECT_LT(hashed[0], 1000);
  EXPECT_EQ(last_domain_, 1000);
}

TEST_F(ReorderingFeaturesTest, ChainsAfterAppend) {
  // SH (0), AP: 1 heads the chain 1 0; 0's own chain tail stays 0.
  system_->Perform(0, state_.get());
  // Action 2 (AP) joins word 0 to the chain headed by word 1.
  system_->Perform(2, state_.get());
  // The chain 1 0 ends at word 0, so span-rightmost lands on x, cluster 0.
  EXPECT_EQ(Values("stack.span-rightmost.approx-map-cluster"), std::vector<FeatureValue>({0}));
  EXPECT_EQ(Values("stack.follows.approx-map-cluster"), std::vector<FeatureValue>({0}));
  // Nothing precedes the chain head, so the focus is -2 and the value is the outside cluster 4.
  EXPECT_EQ(Values("stack.precedes.approx-map-cluster"), std::vector<FeatureValue>({4}));
}

TEST(ReorderingFeaturesInitTest, RepeatedTagsStayInsideTheDomain) {
  // NN NN NN NN VB: ids NN 3, VB 4; two distinct tags give unknown 2, outside
  // 3 and a domain of 4, so VB's id would index past the embedding rows.
  ReorderingModelParts parts;
  parts.inputs["tag-map"] = TagMap({"NN", "NN", "NN", "NN", "VB"});
  AlignedImage image(WriteReorderingModel(parts));
  ModelTaskContext context("repeated-tags", image.data(), image.size());
  Sentence sentence;
  for (const char* tag : {"NN", "VB"}) {
    Token* token = sentence.add_token();
    token->set_word("w");
    token->set_tag(tag);
  }
  std::unique_ptr<ParserTransitionSystem> system(ParserTransitionSystem::Create("sort"));
  ParserState state(&sentence, system->NewState(false));
  FeatureExtractor<ParserState> extractor;
  ASSERT_TRUE(extractor.Parse("sort-input.no-vendrit-tag sort-input(1).no-vendrit-tag"));
  ASSERT_TRUE(extractor.Setup(&context));
  ASSERT_TRUE(extractor.Init(&context));
  // The map holds five lines, but its two distinct tags give a domain of 4.
  EXPECT_EQ(extractor.feature_types().back()->GetDomainSize(), 4);
  WorkspaceRegistry registry;
  extractor.RequestWorkspaces(&registry);
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  FeatureVector features;
  extractor.FillFeatures(workspaces, state, &features);
  ASSERT_EQ(features.size(), 2);
  // Both values stay below the domain of 4: NN gives 3 and VB gives 2, the unknown value named
  // above.
  EXPECT_EQ(features.value(0), 3);
  EXPECT_EQ(features.value(1), 2);
}

// Each function reads its own model data. So one image with a malformed tag map, a cluster map
// that is not approx-map bytes and no hashed_word_dimension (read as 0) makes each of the three
// Inits fail separately, with exactly one matching ERROR, while Setup still succeeds.
TEST(ReorderingFeaturesInitTest, ModelDataThatCannotServeAFunctionFailsInit) {
  ReorderingModelParts parts;
  parts.inputs["tag-map"] = "3\nNN 1\n";
  parts.inputs["approx-map-clusters"] = "not a map";
  AlignedImage image(WriteReorderingModel(parts));
  ModelTaskContext context("broken", image.data(), image.size());
  struct Case {
    const char* fel;
    const char* message;
  };
  for (const Case& c : {Case{"stack.no-vendrit-tag", "Problem parsing term frequency map for tags"},
                        Case{"stack.approx-map-cluster", "Unable to load the approx-map-clusters"},
                        Case{"stack.hashed-word", "positive hashed_word_dimension, not 0"}}) {
    platform::ScopedAndroidLogCapture log;
    FeatureExtractor<ParserState> extractor;
    ASSERT_TRUE(extractor.Parse(c.fel));
    ASSERT_TRUE(extractor.Setup(&context));
    EXPECT_FALSE(extractor.Init(&context)) << c.fel;
    EXPECT_EQ(log.CountContaining(c.message), 1) << log.AllText();
  }
  // A context with no inputs fails the tag function earlier, at finding the tag-map input, with
  // its own message.
  TaskContext empty;
  platform::ScopedAndroidLogCapture log;
  FeatureExtractor<ParserState> extractor;
  ASSERT_TRUE(extractor.Parse("stack.no-vendrit-tag"));
  ASSERT_TRUE(extractor.Setup(&empty));
  EXPECT_FALSE(extractor.Init(&empty));
  EXPECT_EQ(log.CountContaining("Unable to find tag-map TaskInput data"), 1);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
