/*
 * Exercises SortReordering end to end on model images written by fixtures; each image is held in
 * an AlignedImage that outlives the model built over it. The marker model moves words starting
 * with # to the front, which keeps orders easy to predict. Other fixtures cover richer networks,
 * tie-breaking, non-finite scores and each way Load can fail; on failure the model must log one
 * matching ERROR and answer with the identity order. Malformed options must be fatal, and pointer
 * text must round-trip.
 */
#include "nlp/tovi/components/reordering/sort/mobile/sort-reordering.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "nlp/tovi/components/common/mobile/pointer-encoding.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using fixtures::AlignedImage;
using fixtures::ConstantModel;
using fixtures::MarkerModel;
using fixtures::ReorderingModelParts;
using fixtures::WriteReorderingModel;
using Options = std::vector<std::pair<std::string, std::string>>;

// The address is passed as SimplePtoa hex text and the size in decimal, matching what the
// constructor parses.
Options OptionsFor(const AlignedImage& image) {
  return {{"model_data_address", SimplePtoa(image.data())},
          {"model_data_size", absl::StrCat(image.size())}};
}

struct Result {
  std::string text;
  std::vector<int32_t> order;
};

Result ReorderText(SortReordering* model, const std::string& sentence) {
  // SkipEmpty turns the empty sentence into zero words rather than one empty word.
  const std::vector<absl::string_view> words = absl::StrSplit(sentence, ' ', absl::SkipEmpty());
  std::vector<std::vector<int32_t>> orders;
  std::vector<int64_t> values;
  Result result;
  result.text = model->Reorder(1, words, &orders, &values);
  EXPECT_EQ(orders.size(), 1u);
  // A valid model gives one zero value and an invalid one gives one per word, so for three words
  // the expected count is 1 + 2 = 3.
  EXPECT_EQ(values, std::vector<int64_t>(1 + (model->is_valid() ? 0 : words.size() - 1), 0));
  if (!orders.empty()) result.order = orders[0];
  return result;
}

TEST(SortReorderingTest, MarkerModelMovesTheMarkedWord) {
  AlignedImage image(WriteReorderingModel(MarkerModel()));
  SortReordering model(OptionsFor(image));
  ASSERT_TRUE(model.is_valid());
  struct Case {
    std::string in;
    std::string out;
    std::vector<int32_t> order;
  };
  // Order entry j is the input index of output word j, so #c a b d takes words 2, 0, 1, 3.
  for (const Case& c : {Case{"a b #c d", "#c a b d", {2, 0, 1, 3}},
                        Case{"a #b c", "#b a c", {1, 0, 2}},
                        Case{"a b c", "a b c", {0, 1, 2}},
                        Case{"#one", "#one", {0}},
                        Case{"", "", {}}}) {
    const Result result = ReorderText(&model, c.in);
    EXPECT_EQ(result.text, c.out) << c.in;
    EXPECT_EQ(result.order, c.order) << c.in;
  }
}

TEST(SortReorderingTest, RicherModelsLoadAndKeepTheMarkerBehaviour) {
  // Zero-weight cluster, chain and hash spaces leave the marker's effect.
  AlignedImage clusters(WriteReorderingModel(fixtures::ClusterModel()));
  SortReordering cluster_model(OptionsFor(clusters));
  ASSERT_TRUE(cluster_model.is_valid());
  EXPECT_EQ(ReorderText(&cluster_model, "a b #c d").text, "#c a b d");
  // Random weights: any permutation of the words.
  AlignedImage quantized(WriteReorderingModel(fixtures::QuantizedModel()));
  SortReordering quantized_model(OptionsFor(quantized));
  ASSERT_TRUE(quantized_model.is_valid());
  // Only the permutation property can be checked, so the order is sorted and compared with 0 to 4.
  std::vector<int32_t> order = ReorderText(&quantized_model, "a b #c d e").order;
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, std::vector<int32_t>({0, 1, 2, 3, 4}));
}

TEST(SortReorderingTest, ChoosesTheLowerIndexOnTiesAndEndsWithoutFiniteScores) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    ReorderingModelParts parts;
    std::string out;
    int errors;
  };
  // Ties between SW and AP take SW: every new word goes to the front.
  for (const Case& c : {Case{ConstantModel(0.0f, 5.0f, 5.0f), "z y x", 0},
                        Case{ConstantModel(-inf, -inf, -inf), "x y z", 1},
                        Case{ConstantModel(nan, nan, nan), "x y z", 1}}) {
    AlignedImage image(WriteReorderingModel(c.parts));
    SortReordering model(OptionsFor(image));
    ASSERT_TRUE(model.is_valid());
    platform::ScopedAndroidLogCapture log;
    // Non-finite scores leave ChooseAction with no action, so default actions finish x y z in its
    // original order, and the ERROR is logged once for the sentence rather than once per step.
    EXPECT_EQ(ReorderText(&model, "x y z").text, c.out);
    EXPECT_EQ(log.CountContaining("No allowed action scores above -infinity"), c.errors);
    // One word: shifted without consulting the network.
    EXPECT_EQ(ReorderText(&model, "w").text, "w");
    // The count does not change, because a single word only meets deterministic states.
    EXPECT_EQ(log.CountContaining("No allowed action scores above -infinity"), c.errors);
  }
}

// Each case breaks one stage of Load and expects exactly that stage's ERROR, then the identity
// order for a b #c.
TEST(SortReorderingTest, BrokenModelsFallBackToTheIdentityOrder) {
  struct Case {
    const char* name;
    ReorderingModelParts parts;
    const char* message;
  };
  std::vector<Case> cases;
  {
    ReorderingModelParts parts = MarkerModel();
    parts.inputs.erase("network");
    cases.push_back({"no network", parts, "Unable to find network TaskInput bytes"});
  }
  {
    ReorderingModelParts parts = MarkerModel();
    parts.inputs["network"] = "\xff\xff\xff";
    cases.push_back({"bad network", parts, "Unable to parse EmbeddingNetworkProto for network."});
  }
  {
    ReorderingModelParts parts = MarkerModel();
    EmbeddingNetworkProto network;
    network.ParseFromString(parts.inputs["network"]);
    // Dropping the last value of the first embedding matrix makes the parameters fail validation.
    network.mutable_embeddings(0)->mutable_float_values()->RemoveLast();
    parts.inputs["network"] = network.SerializeAsString();
    cases.push_back({"short matrix", parts,
                     "Unable to create EmbeddingNetworkParamsFromProto for reordering"});
  }
  {
    ReorderingModelParts parts = MarkerModel();
    // Without the tag map the extractor's Init fails, which Load reports as Unable to Init().
    parts.inputs.erase("tag-map");
    cases.push_back({"no tag map", parts, "Unable to Init()"});
  }
  {
    ReorderingModelParts parts = MarkerModel();
    // No hashed_word_dimension is set here, so hashed-word fails its Init.
    parts.parameters["tolvan_parser_features"] = "stack.hashed-word;stack.no-vendrit-tag";
    cases.push_back({"hashed-word dimension", parts, "Unable to Init()"});
  }
  {
    ReorderingModelParts parts = MarkerModel();
    parts.parameters["tolvan_parser_features"] = "stack.unknown-thing;stack.no-vendrit-tag";
    // An unknown feature name fails at Setup, before Init runs.
    cases.push_back({"unknown feature", parts, "Unable to Setup()"});
  }
  {
    ReorderingModelParts parts = MarkerModel();
    parts.parameters["tolvan_parser_features"] = "stack.token.word-byte;stack.hashed-word";
    // These features initialise, but a domain of 100 does not fit the marker network, so
    // validation refuses it.
    parts.parameters["hashed_word_dimension"] = "100";
    cases.push_back({"rows below domain", parts, "Reordering network does not fit its features"});
  }
  {
    ReorderingModelParts parts = MarkerModel();
    parts.inputs["approx-map-clusters"] = "junk";
    parts.parameters["tolvan_parser_features"] = "stack.token.word-byte;stack.approx-map-cluster";
    cases.push_back({"bad cluster map", parts, "Unable to load the approx-map-clusters map"});
  }
  for (const Case& c : cases) {
    platform::ScopedAndroidLogCapture log;
    AlignedImage image(WriteReorderingModel(c.parts));
    SortReordering model(OptionsFor(image));
    EXPECT_FALSE(model.is_valid()) << c.name;
    EXPECT_EQ(log.CountContaining(c.message), 1) << c.name << ": " << log.AllText();
    const Result result = ReorderText(&model, "a b #c");
    EXPECT_EQ(result.text, "a b #c") << c.name;
    EXPECT_EQ(result.order, std::vector<int32_t>({0, 1, 2})) << c.name;
  }
}

TEST(SortReorderingTest, ImagesThatDoNotLoadFallBack) {
  AlignedImage image(WriteReorderingModel(MarkerModel()));
  {
    platform::ScopedAndroidLogCapture log;
    // A valid image cut to 24 bytes cannot supply its task spec.
    SortReordering model(Options{{"model_data_address", SimplePtoa(image.data())},
                          {"model_data_size", "24"}});
    EXPECT_FALSE(model.is_valid());
    EXPECT_EQ(log.CountContaining("Unable to get TaskSpec"), 1);
  }
  platform::ScopedAndroidLogCapture log;
  // 4294967296 bytes is one more than the 32-bit maximum, so Load refuses it before touching the
  // much smaller buffer.
  SortReordering huge(Options{{"model_data_address", SimplePtoa(image.data())},
                       {"model_data_size", "4294967296"}});
  EXPECT_FALSE(huge.is_valid());
  EXPECT_EQ(log.CountContaining("larger than a 32-bit byte count"), 1);
}

// A tagger network that lists feature spaces but holds no embedding
// matrices (found by fuzzing): refused, not a fatal index check. As in the
// fuzzer's reproducer, the cluster map does not load either, so the model
// falls back.
TEST(SortReorderingTest, TaggerWithoutEmbeddingMatricesFallsBack) {
  ReorderingModelParts parts = fixtures::TaggerWithoutEmbeddingsModel();
  parts.inputs["approx-map-clusters"] = "junk";
  parts.parameters["tolvan_parser_features"] = "stack.token.word-byte;stack.approx-map-cluster";
  AlignedImage image(WriteReorderingModel(parts));
  platform::ScopedAndroidLogCapture log;
  SortReordering model(OptionsFor(image));
  EXPECT_FALSE(model.is_valid());
  EXPECT_EQ(log.CountContaining("feature counts for 0 embedding matrices"), 1);
  EXPECT_EQ(ReorderText(&model, "a b #c").order, std::vector<int32_t>({0, 1, 2}));
}

TEST(SortReorderingTest, OptionsAreCheckedFatally) {
  // The option checks run in the constructor, so each bad list must end the process with its
  // message.
  EXPECT_DEATH(SortReordering(Options{{"model_data_size", "10"}}), "No model_data_address");
  EXPECT_DEATH(SortReordering(Options{{"model_data_address", "1a2b0"}, {"model_data_size", "0"}}),
               "Missing / incorrect model_data_size: 0");
  // SimpleAtop logs its own parse error first, so the pattern spans both lines with (.|\n)*.
  EXPECT_DEATH(SortReordering(Options{{"model_data_address", "zz"}}),
               "Unable to parse zz as a radix 16 uint64(.|\n)*Unable to parse "
               "model_data_address from \"zz\"");
  // Any key other than the two known ones is fatal.
  EXPECT_DEATH(SortReordering(Options{{"model_file", "x"}}), "Unknown option: model_file");
}

TEST(PointerEncodingTest, RoundTrips) {
  // Encoded as lowercase hex without a prefix; a null pointer encodes as 0.
  const void* pointer = reinterpret_cast<const void*>(uintptr_t{0x1a2b0});
  EXPECT_EQ(SimplePtoa(pointer), "1a2b0");
  EXPECT_EQ(SimplePtoa(nullptr), "0");
  void* back = nullptr;
  EXPECT_TRUE(SimpleAtop("1a2b0", &back));
  EXPECT_EQ(back, pointer);
  // A null output pointer is refused.
  EXPECT_FALSE(SimpleAtop("1a2b0", nullptr));
  platform::ScopedAndroidLogCapture log;
  // Seventeen hex digits exceed 64 bits, so parsing fails with one log line.
  EXPECT_FALSE(SimpleAtop("10000000000000000", &back));
  EXPECT_EQ(log.CountContaining("as a radix 16 uint64"), 1);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
