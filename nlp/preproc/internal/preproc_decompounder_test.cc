/*
 * Tests the decompounder as PreprocComponentFactory builds it from a spec. Each spec carries a toy
 * model, serialised by WriteCompoundModel, as a raw model_spec value. A one-segment input is
 * annotated and its REPLACEMENT_TEXT labels are compared. Further tests cover the language filter,
 * the use_morphology request option, the error texts ValidateSpecs returns for bad specs, and the
 * checks that make Init end the process.
 */
#include "nlp/preproc/internal/preproc_decompounder.h"

#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/components/component_utilities.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"
#include "nlp/preproc/internal/preproc_component_factory.h"
#include "nlp/preproc/internal/testing/segments_for_test.h"

namespace nlp {
namespace {

using ::nlp::fixtures::Labels;
using ::nlp::fixtures::OneSegment;
using ::nlp::fixtures::Segments;
using ::nlp::fixtures::Texts;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Language ids; kDutch has no vocabulary in the default model.
constexpr int32_t kDutch = 2, kFrench = 4, kGerman = 5;

// Five stems of equal weight, plus a linking morpheme "s" so that "arbeitszeit" can split at the
// s, plus a separable suffix entry.
CompoundVocabulary ToyVocabulary(int32_t language) {
  CompoundVocabulary vocab = fixtures::MakeCompoundVocabulary(
      language, 3, 20,
      {{"haus", 50}, {"t\xC3\xBCr", 50}, {"arbeit", 50}, {"zeit", 50}, {"amt", 50}});
  vocab.mutable_morphemes()->add_linking_morphemes("s");
  vocab.mutable_morphemes()->add_separable_suffixes("zu/");
  return vocab;
}

// The default model holds a German and a French vocabulary. Options, when given, follow the raw
// model value after a colon.
std::string ModelSpec(const std::string& options,
                      const std::vector<CompoundVocabulary>& vocabularies = {
                          ToyVocabulary(kGerman), ToyVocabulary(kFrench)}) {
  std::string spec = "PreprocDecompounder/decomp_src:model_spec";
  AppendRawOptionValue(fixtures::WriteCompoundModel(vocabularies), &spec);
  if (!options.empty()) spec += ":" + options;
  return spec;
}

// Also checks that the factory builds the decompounder in annotate mode.
Segments Annotated(const std::string& spec, const ExtendedPreprocOptions& options,
                   const std::vector<std::string>& tokens) {
  PreprocComponentFactory factory;
  PreprocComponent* component = factory.CreateComponent(spec);
  EXPECT_EQ(component->GetMode(), PREPROC_ANNOTATE);
  Segments segments = OneSegment(tokens);
  component->Annotate(options, &segments);
  return segments;
}

// Token texts stay untouched and only changed tokens gain a label. Without suffix annotations the
// linking "s" of "Arbeitszeit" is dropped, giving "Arbeit Zeit".
TEST(PreprocDecompounderTest, LabelsSplitTokensOnly) {
  Segments segments = Annotated(ModelSpec(""), ExtendedPreprocOptions(kGerman),
                                {"Haust\xC3\xBCr", "Haus", "Arbeitszeit", "der"});
  const PreprocSegment& s = *segments[0];
  EXPECT_THAT(Texts(s), ElementsAre("Haust\xC3\xBCr", "Haus", "Arbeitszeit", "der"));
  EXPECT_THAT(Labels(s, 0, REPLACEMENT_TEXT), ElementsAre("Haus T\xC3\xBCr"));
  EXPECT_TRUE(s.segment()->tokens(1).annotations().empty());
  EXPECT_THAT(Labels(s, 2, REPLACEMENT_TEXT), ElementsAre("Arbeit Zeit"));
  EXPECT_TRUE(s.segment()->tokens(3).annotations().empty());
}

// With suffix annotations the linking "s" stays on "arbeits". The value "no" turns them off, and
// the same word then splits as "arbeit zeit haus".
TEST(PreprocDecompounderTest, SuffixAnnotations) {
  // "maybe" is no boolean word and counts as true.
  Segments segments =
      Annotated(ModelSpec("use_suffix_annotations=maybe"), ExtendedPreprocOptions(kGerman),
                {"arbeitszeithaus", "hauszu", "Haus"});
  const PreprocSegment& s = *segments[0];
  EXPECT_THAT(
      Labels(s, 0, REPLACEMENT_TEXT),
      ElementsAre("arbeits zeit haus", "arbeits~~POS=TRUNC zeit~~POS=TRUNC haus~~POS=HEADCOMP"));
  // One different piece: only the first label.
  EXPECT_THAT(Labels(s, 1, REPLACEMENT_TEXT), ElementsAre("haus"));
  EXPECT_THAT(Labels(s, 2, REPLACEMENT_TEXT), IsEmpty());
  segments = Annotated(ModelSpec("use_suffix_annotations=no"), ExtendedPreprocOptions(kGerman),
                       {"arbeitszeithaus"});
  EXPECT_THAT(Labels(*segments[0], 0, REPLACEMENT_TEXT), ElementsAre("arbeit zeit haus"));
}

TEST(PreprocDecompounderTest, LanguagesAndRequestOption) {
  struct Case {
    std::string options;
    int32_t language;
    bool split;
  };
  // A case expects one label when its language is both activated and present in the model, and
  // none otherwise. The "all" case shows that ALL matches in any case.
  const Case cases[] = {
      {"", kFrench, true},
      {"activate_languages=ALL", kFrench, true},
      {"activate_languages=all", kGerman, true},
      {"activate_languages=de,nl", kGerman, true},
      {"activate_languages=de,nl", kFrench, false},
      {"activate_languages=de,nl", kDutch, false},  // active, but not in the model
  };
  for (const Case& c : cases) {
    Segments segments =
        Annotated(ModelSpec(c.options), ExtendedPreprocOptions(c.language), {"haust\xC3\xBCr"});
    EXPECT_EQ(Labels(*segments[0], 0, REPLACEMENT_TEXT).size(), c.split ? 1u : 0u)
        << c.options << " " << c.language;
  }
  // "0" reads as false and "TRUE" as true. "perhaps" ends the process inside Annotate, and the
  // message quotes the unreadable value.
  ExtendedPreprocOptions off(kGerman);
  off.request_options["use_morphology"] = "0";
  Segments segments = Annotated(ModelSpec(""), off, {"haust\xC3\xBCr"});
  EXPECT_THAT(Labels(*segments[0], 0, REPLACEMENT_TEXT), IsEmpty());
  ExtendedPreprocOptions on(kGerman);
  on.request_options["use_morphology"] = "TRUE";
  segments = Annotated(ModelSpec(""), on, {"haust\xC3\xBCr"});
  EXPECT_THAT(Labels(*segments[0], 0, REPLACEMENT_TEXT), ElementsAre("haus t\xC3\xBCr"));
  ExtendedPreprocOptions bad(kGerman);
  bad.request_options["use_morphology"] = "perhaps";
  EXPECT_DEATH(Annotated(ModelSpec(""), bad, {"x"}), "Could not parse 'perhaps'");
}

TEST(PreprocDecompounderTest, DictionarySpecsAreValidatedWithoutEndingTheProcess) {
  // The same language twice and a linking morpheme listed twice are both model errors that the
  // validation rejects.
  std::string twice_spec = ModelSpec("", {ToyVocabulary(kGerman), ToyVocabulary(kGerman)});
  CompoundVocabulary duplicate = ToyVocabulary(kGerman);
  duplicate.mutable_morphemes()->add_linking_morphemes("s");
  // Each bad spec must fail with an error containing its reason text. The two malformed raw values
  // fail at protobuf parsing, and a spec without model_spec fails even when its other options are
  // valid.
  const std::pair<std::string, std::string> bad[] = {
      {"PreprocDecompounder/d:model_spec=#BINDATA#3:\x0A\x05\x08", "Could not parse compound"},
      {"PreprocDecompounder/d:model_spec=#BINDATA#4:\x0A\x02\x08\x01", "Could not parse compound"},
      {twice_spec, "two compound vocabularies for language 5"},
      {ModelSpec("", {duplicate}), "duplicate value in linking_morphemes: s"},
      {ModelSpec("mode=annotate"), "Unknown option \"mode\""},
      {ModelSpec("activate_languages=de,nowhere"), "nowhere"},
      {"PreprocDecompounder/d:activate_languages=de", "no compound model"},
  };
  for (const auto& [spec, reason] : bad) {
    PreprocComponentFactory factory;
    std::string error;
    EXPECT_FALSE(factory.ValidateSpecs({spec}, &error)) << reason;
    EXPECT_THAT(error, ::testing::HasSubstr(reason));
  }
  // A complete spec with a language filter and the boolean "1" passes validation.
  PreprocComponentFactory factory;
  std::string error;
  EXPECT_TRUE(
      factory.ValidateSpecs({ModelSpec("activate_languages=de:use_suffix_annotations=1")}, &error))
      << error;
}

// An empty spec trips the final splitter check, and an unknown key hits LOG(FATAL). An unparsable
// model fails the CHECK, and the message contains that CHECK's condition text.
TEST(PreprocDecompounderDeathTest, InitIsFatalOnBadSpecs) {
  EXPECT_DEATH(PreprocComponentFactory().CreateComponent("PreprocDecompounder/d"),
               "splitter_ != nullptr");
  EXPECT_DEATH(PreprocComponentFactory().CreateComponent(ModelSpec("mode=annotate")),
               "Unknown option \"mode\"");
  EXPECT_DEATH(
      PreprocComponentFactory().CreateComponent("PreprocDecompounder/d:model_spec=#BINDATA#1:x"),
      "vocabularies.ParseFromString\\(value\\) Could not parse compound vocabulary protobuf");
}

}  // namespace
}  // namespace nlp
