// The components of this folder in a dictionary-style pipeline: created
// from a spec list through ExtendedPreprocessor::Create, which rejects a bad
// compound model instead of ending the process.
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/components/component_utilities.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace nlp {
namespace {

// Language ids as ExtendedPreprocOptions takes them; kGerman is also the language of the test
// vocabulary below.
constexpr int32_t kEnglish = 0, kGerman = 5;

// Builds a four-component spec list in which the decompounder carries `model` as a raw option
// value, not as plain option text.
std::string SpecList(const std::string& model) {
  std::string decompounder = "PreprocDecompounder/decomp_src:model_spec";
  AppendRawOptionValue(model, &decompounder);
  return "PreprocLowercaser/lc,PreprocB2A/b2a:mode=annotate," + decompounder +
         ",PreprocAddPeriod/add_period30:max_sent_len=30:use_wpm_tokens=true:mode=annotate";
}

// Runs the chain named by the component ids in the order given: lower-casing, B2A, decompounding,
// then add-period. The resulting segments are then flattened back to one text.
std::string RunPipeline(ExtendedPreprocessor* pipeline, int32_t language, const std::string& text) {
  std::vector<nlp::Segment> segments;
  EXPECT_TRUE(pipeline->Preprocess(ExtendedPreprocOptions(language),
                                   "lc:b2a:decomp_src:add_period30", text, &segments));
  return PreprocUtilities::SegmentsToText(segments);
}

// The decompounder's replacement label acts on the token that was already lower-cased. Both inputs
// without end punctuation gain a final period token. "Hi !" already ends in punctuation and gains
// none.
TEST(PreprocComponentsPipelineTest, RunsTogether) {
  const std::string model = fixtures::WriteCompoundModel(
      {fixtures::MakeCompoundVocabulary(kGerman, 3, 20, {{"haus", 10}, {"t\xC3\xBCr", 10}})});
  std::string error;
  std::unique_ptr<ExtendedPreprocessor> pipeline =
      ExtendedPreprocessor::Create(SpecList(model), "", &error);
  ASSERT_NE(pipeline, nullptr) << error;
  EXPECT_EQ(RunPipeline(pipeline.get(), kGerman, "Die Haust\xC3\xBCr"),
            "die haus t\xC3\xBCr \xE2\x96\x81.");
  EXPECT_EQ(RunPipeline(pipeline.get(), kEnglish, "The Colour"), "the color \xE2\x96\x81.");
  EXPECT_EQ(RunPipeline(pipeline.get(), kEnglish, "Hi !"), "hi !");
}

// Create returns null with a message for a malformed model and for two vocabularies of one
// language. Building the component through Init would end the process instead.
TEST(PreprocComponentsPipelineTest, BadModelFailsTheLoad) {
  std::string error;
  EXPECT_EQ(ExtendedPreprocessor::Create(SpecList("\x0A\x02\x08\x01"), "", &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("Could not parse compound vocabulary protobuf"));
  const CompoundVocabulary vocab = fixtures::MakeCompoundVocabulary(kGerman, 3, 20, {});
  EXPECT_EQ(ExtendedPreprocessor::Create(SpecList(fixtures::WriteCompoundModel({vocab, vocab})), "",
                                         &error),
            nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("two compound vocabularies"));
}

}  // namespace
}  // namespace nlp
