/*
 * Tests PreprocWordReorderer both through a whole ExtendedPreprocessor and on its own, using
 * reordering models written into aligned memory images and passed to MobileSortReordering by
 * address and size in a nested spec. Helpers build that nested spec, wrap it as a
 * PreprocWordReorderer spec that uses an owned factory by default, collect each token's
 * REORDERED_POSITION labels and run the pipeline on text. The cases cover annotation, a model that
 * does not load, the factory's reuse of components, raw option values, validation of specs and the
 * fatal errors of Init.
 */
#include "nlp/preproc/internal/preproc_word_reorderer.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/word_reordering/mobile_sort_reordering.h"
#include "nlp/preproc/word_reordering/word_reordering_factory.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "nlp/tovi/components/common/mobile/pointer-encoding.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "platform/android/testing/log_capture.h"

namespace nlp {
namespace {

using nlp_tovi::mobile::SimplePtoa;
using nlp_tovi::mobile::fixtures::AlignedImage;
using nlp_tovi::mobile::fixtures::MarkerModel;
using nlp_tovi::mobile::fixtures::ReorderingModelParts;
using nlp_tovi::mobile::fixtures::WriteReorderingModel;

// The nested spec the dictionary state writes for a model in memory.
std::string NestedSpec(const AlignedImage& image, const std::string& name = "xx") {
  // The address is the image's data pointer in this process, so the spec only means something
  // while the image is alive.
  return absl::StrCat("MobileSortReordering/reorder_mobile_sort_", name,
                      ":model_data_address=", SimplePtoa(image.data()),
                      ":model_data_size=", image.size());
}

std::string ReordererSpec(const std::string& nested, const std::string& more = "") {
  // Unless other options are given, the factory is owned, so a component that a process-wide
  // factory made earlier under the same name is not reused.
  return absl::StrCat("PreprocWordReorderer/reorder_mobile_sort_xx:spec=\"", nested, "\"",
                      more.empty() ? ":use_singleton_factory=false" : more, ",");
}

// The labels of annotation REORDERED_POSITION of every token, per token.
std::vector<std::vector<int>> Labels(const nlp::Segment& segment) {
  std::vector<std::vector<int>> labels;
  for (const nlp::Token& token : segment.tokens()) {
    labels.emplace_back();
    // A token without the annotation gets an empty list, which keeps "no annotation" apart from a
    // label of 0.
    const int index = PreprocSegment::FindTokenAnnotation(token, REORDERED_POSITION);
    if (index < 0) continue;
    for (const auto& label : token.annotations(index).labels()) {
      labels.back().push_back(label.value());
    }
  }
  return labels;
}

// Failures are recorded with EXPECT, and a failed Create returns an empty list, so the caller's
// ASSERT on the size stops the test.
std::vector<nlp::Segment> RunPipeline(const std::string& spec_list, const std::string& text) {
  std::string error;
  std::unique_ptr<ExtendedPreprocessor> pipeline =
      ExtendedPreprocessor::Create(spec_list, "", &error);
  EXPECT_NE(pipeline, nullptr) << error;
  std::vector<nlp::Segment> segments;
  if (pipeline == nullptr) return segments;
  EXPECT_TRUE(
      pipeline->Preprocess(ExtendedPreprocOptions(0), "reorder_mobile_sort_xx", text, &segments));
  return segments;
}

TEST(PreprocWordReordererTest, AnnotatesNewPositionsThroughThePipeline) {
  AlignedImage image(WriteReorderingModel(MarkerModel()));
  const std::string spec = ReordererSpec(NestedSpec(image));
  // "a b #c d" is reordered to "#c a b d" (order 2 0 1 3), "x y #z" to
  // "#z x y" (order 2 0 1: labels 1 2 0).
  std::vector<nlp::Segment> segments = RunPipeline(spec, "a b #c d\tx y #z\t#x\t ");
  // Four TAB-separated pieces give four segments; "#x" alone keeps position 0, and the last, blank
  // piece is skipped by Annotate, so none of its tokens carries the annotation.
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(Labels(segments[0]), (std::vector<std::vector<int>>{{1}, {2}, {0}, {3}}));
  EXPECT_EQ(Labels(segments[1]), (std::vector<std::vector<int>>{{1}, {2}, {0}}));
  EXPECT_EQ(Labels(segments[2]), (std::vector<std::vector<int>>{{0}}));
  for (const nlp::Token& token : segments[3].tokens()) {
    EXPECT_EQ(PreprocSegment::FindTokenAnnotation(token, REORDERED_POSITION), -1);
  }
}

TEST(PreprocWordReordererTest, ModelThatDoesNotLoadGivesTheIdentityAndSecondLabels) {
  ReorderingModelParts parts = MarkerModel();
  // Without its "network" input the model does not load, and the reorderer then yields the
  // identity order, so each token gets its own index.
  parts.inputs.erase("network");
  AlignedImage image(WriteReorderingModel(parts));
  PreprocWordReorderer reorderer;
  reorderer.Init(absl::StrCat("spec=\"", NestedSpec(image), "\":use_singleton_factory=false"));
  nlp::Segment segment;
  for (const char* word : {"a", "#b", "c"}) {
    nlp::Token* token = segment.add_tokens();
    token->set_text(word);
    token->set_output_text(word);
  }
  std::vector<std::unique_ptr<PreprocSegment>> segments;
  segments.push_back(std::make_unique<PreprocSegment>(&segment));
  reorderer.Annotate(ExtendedPreprocOptions(0), &segments);
  // The second call adds a second label to each token instead of replacing the first, which gives
  // the pairs checked below.
  reorderer.Annotate(ExtendedPreprocOptions(0), &segments);
  segments[0]->Release();
  EXPECT_EQ(Labels(segment), (std::vector<std::vector<int>>{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(PreprocWordReordererTest, FactoryReturnsTheFirstComponentOfASpec) {
  AlignedImage image(WriteReorderingModel(MarkerModel()));
  WordReorderingFactory factory;
  WordReordering* first = factory.CreateComponent(NestedSpec(image));
  // Once a component has been made, the same spec and even the bare name without type or model
  // options return it again.
  EXPECT_EQ(factory.CreateComponent(NestedSpec(image)), first);
  EXPECT_EQ(factory.CreateComponent("reorder_mobile_sort_xx"), first);
}

TEST(PreprocWordReordererTest, RawValuesCannotSmuggleAnAddress) {
  // The bytes of a raw value stay that value, whatever they look like.
  const std::string options = "model_data_size" + RawOptionValue("16:model_data_address=1234");
  std::vector<std::pair<std::string, std::string>> model_options;
  std::string error;
  ASSERT_TRUE(MobileSortReordering::ParseModelOptions(options, false, &model_options, &error))
      << error;
  ASSERT_EQ(model_options.size(), 1u);
  EXPECT_EQ(model_options[0].first, "model_data_size");
  EXPECT_EQ(model_options[0].second, "16:model_data_address=1234");
  EXPECT_FALSE(MobileSortReordering::ParseModelOptions(options, true, &model_options, &error));

  // Through a whole spec list: text that would name a model address inside
  // another option's raw value stays that value; no nested spec comes of it.
  std::string spec_list = "PreprocWordReorderer/reorder_mobile_sort_xx:nbest";
  // Here the raw value belongs to nbest, so the whole text becomes nbest's value and fails integer
  // parsing; Create reports safe_strto32 instead of building a nested spec from it.
  AppendRawOptionValue(
      "1:spec=\"MobileSortReordering/r:model_data_address=1234:model_data_size=16\"", &spec_list);
  std::string list_error;
  EXPECT_EQ(ExtendedPreprocessor::Create(spec_list, "", &list_error), nullptr);
  EXPECT_NE(list_error.find("safe_strto32"), std::string::npos) << list_error;
}

TEST(PreprocWordReordererTest, SpecsReadFromFilesAreValidatedFirst) {
  struct Case {
    std::string options;
    std::string reason;
  };
  // Each case breaks one rule; ValidateOptions has to refuse it with an error containing the given
  // reason.
  const std::vector<Case> cases = {
      {"spec=\"MobileSortReordering/m:model_data_address=10:model_data_size=4\":nbest=0",
       "nbest_ > 0"},
      {"spec=\"MobileSortReordering/m:model_data_address=10:model_data_size=4\":nbest=x",
       "safe_strto32"},
      {"spec=\"MobileSortReordering/m:model_data_address=10:model_data_size=4\":"
       "use_singleton_factory=maybe",
       "safe_strtob"},
      {"spec=\"MobileSortReordering/m:model_data_address=10:model_data_size=4\":other=1",
       "Unknown option \"other\""},
      {"spec=\"NoSuchReordering/m\"", "Failed to create WordReordering with spec '"},
      {"spec=\"MobileSortReordering/m:model_file=f:model_data_address=10:model_data_size=4\"",
       "model_file option not supported on mobile"},
      {"spec=\"MobileSortReordering/m:model_data_address=zz:model_data_size=4\"",
       "Bad model_data_address"},
      {"spec=\"MobileSortReordering/m:model_data_address=10:model_data_size=0\"",
       "Bad model_data_size"},
  };
  PreprocWordReorderer reorderer;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(reorderer.ValidateOptions(c.options, &error)) << c.options;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.options << ": " << error;
  }
  std::string error;
  // An empty model_file value is accepted, unlike "model_file=f"; the address and size only need
  // to parse, because ValidateOptions builds no reorderer.
  EXPECT_TRUE(reorderer.ValidateOptions(
      "spec=\"MobileSortReordering/m:model_file=:model_data_address=10:model_data_size=4\"",
      &error))
      << error;
}

TEST(PreprocWordReordererDeathTest, ConfigurationErrorsAreFatal) {
  AlignedImage image(WriteReorderingModel(MarkerModel()));
  const std::string nested = NestedSpec(image, "death");
  // The same option errors that ValidateOptions reports end the process when they reach Init,
  // carrying ParseSettings's text.
  EXPECT_DEATH(PreprocWordReorderer().Init(absl::StrCat("spec=\"", nested, "\":nbest=0")),
               "nbest_ > 0");
  EXPECT_DEATH(PreprocWordReorderer().Init(absl::StrCat("spec=\"", nested, "\":nbest=x")),
               "safe_strto32");
  EXPECT_DEATH(PreprocWordReorderer().Init("spec=\"NoSuchReordering/m\""),
               "Failed to create WordReordering with spec 'NoSuchReordering/m'");
  // ParseSettings accepts this spec, so the model_file message comes from creating the nested
  // reorderer.
  EXPECT_DEATH(PreprocWordReorderer().Init(
                   "spec=\"MobileSortReordering/m:model_file=f\":use_singleton_factory=false"),
               "model_file option not supported on mobile");
}

}  // namespace
}  // namespace nlp
