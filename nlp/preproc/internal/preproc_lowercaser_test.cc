/*
 * Tests the lower-caser as PreprocComponentFactory builds it from a spec. It covers
 * language-specific mappings, the retry for results longer than their input, languages left
 * unchanged, the activate_languages filter and option errors.
 */
#include "nlp/preproc/internal/preproc_lowercaser.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/preproc_component_factory.h"
#include "nlp/preproc/internal/testing/segments_for_test.h"

namespace nlp {
namespace {

using ::nlp::fixtures::OneSegment;
using ::nlp::fixtures::Segments;
using ::nlp::fixtures::Texts;
using ::testing::ElementsAre;

constexpr int32_t kEnglish = 0, kFrench = 4, kGerman = 5, kGreek = 18, kTurkish = 33,
                  kInterlingua = 58;

// Runs Tokenize on one segment. It also checks that every token's output text equals its text,
// since the lower-caser writes both.
std::vector<std::string> Lower(PreprocComponent* component, int32_t language,
                               const std::vector<std::string>& tokens) {
  Segments segments = OneSegment(tokens);
  component->Tokenize(ExtendedPreprocOptions(language), &segments);
  auto texts = Texts(*segments[0]);
  for (int i = 0; i < segments[0]->NumTokens(); ++i) {
    EXPECT_EQ(segments[0]->GetOutputText(i), texts[i]);
  }
  return texts;
}

TEST(PreprocLowercaserTest, LanguageRules) {
  PreprocComponentFactory factory;
  PreprocComponent* component = factory.CreateComponent("PreprocLowercaser/lc");
  // Turkish: İ -> i, I -> ı. Elsewhere I -> i, İ -> i + U+0307.
  EXPECT_THAT(Lower(component, kTurkish, {"\xC4\xB0stanbul", "IRMAK"}),
              ElementsAre("istanbul", "\xC4\xB1rmak"));
  EXPECT_THAT(Lower(component, kEnglish, {"\xC4\xB0", "I"}), ElementsAre("i\xCC\x87", "i"));
  // Greek: final capital sigma becomes final sigma.
  EXPECT_THAT(Lower(component, kGreek, {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"}),
              ElementsAre("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"));
  // U+023A lower-cases to the three-byte U+2C65: the retry keeps it whole.
  EXPECT_THAT(Lower(component, kEnglish, {"\xC8\xBA", "A\xC8\xBA\xC8\xBA"}),
              ElementsAre("\xE2\xB1\xA5", "a\xE2\xB1\xA5\xE2\xB1\xA5"));
  // Interlingua is on the never-lowercased list, so its text stays as given.
  EXPECT_THAT(Lower(component, kInterlingua, {"Lingua"}), ElementsAre("Lingua"));
  // Ids outside the language table are left alone.
  EXPECT_THAT(Lower(component, 183, {"ABC"}), ElementsAre("ABC"));
  EXPECT_THAT(Lower(component, -1, {"ABC"}), ElementsAre("ABC"));
  // 171 is every language of the table minus the twelve never-lowercased ones.
  EXPECT_EQ(static_cast<PreprocLowercaser*>(component)->NumOpenCaseMaps(), 171);
}

TEST(PreprocLowercaserTest, ActivateLanguages) {
  PreprocComponentFactory factory;
  PreprocComponent* component =
      factory.CreateComponent("PreprocLowercaser/lc:activate_languages=en,de,ia");
  // Three languages are listed, but Interlingua is never lower-cased, so only English and German
  // get maps. French is not listed and stays unchanged.
  EXPECT_EQ(static_cast<PreprocLowercaser*>(component)->NumOpenCaseMaps(), 2);
  EXPECT_THAT(Lower(component, kFrench, {"Paris"}), ElementsAre("Paris"));
  EXPECT_THAT(Lower(component, kEnglish, {"London"}), ElementsAre("london"));
  EXPECT_THAT(Lower(component, kGerman, {"STRASSE"}), ElementsAre("strasse"));
  EXPECT_THAT(Lower(component, kInterlingua, {"Lingua"}), ElementsAre("Lingua"));
}

TEST(PreprocLowercaserTest, BadOptions) {
  PreprocLowercaser component;
  std::string error;
  // Languages may be given by code or by name. An unknown language or any other key fails
  // validation, and the factory ends the process on the same unknown key.
  EXPECT_TRUE(component.ValidateOptions("activate_languages=en,German", &error)) << error;
  EXPECT_FALSE(component.ValidateOptions("activate_languages=en,xx-nowhere", &error));
  EXPECT_FALSE(component.ValidateOptions("mode=tokenize", &error));
  EXPECT_EQ(error, "Unknown option \"mode\"");
  EXPECT_DEATH(PreprocComponentFactory().CreateComponent("PreprocLowercaser/lc:mode=tokenize"),
               "Unknown option \"mode\"");
}

}  // namespace
}  // namespace nlp
