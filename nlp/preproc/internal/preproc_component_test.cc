/*
 * Tests the base PreprocComponent through BareComponent, a subclass that only adds ways to set the
 * protected spec and language set. The tests cover the registrar group name and mode names,
 * including an out-of-range value with its ERROR log. They also cover language gating, the
 * defaults of ExtendedPreprocOptions, and the fatal base Tokenize and Annotate in both modes.
 */
#include "nlp/preproc/internal/preproc_component.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preproc_options.h"
#include "platform/android/log.h"

namespace {

// A component with the base's operations only.
class BareComponent : public nlp::PreprocComponent {
 public:
  // Sets spec_ the way the factory does, so GetName and GetShortName work without a factory.
  void GiveSpec(const std::string& spec) { spec_ = std::make_unique<ComponentSpec>(spec); }
  void AddLanguage(int32_t language) { activated_languages_.insert(language); }
};

TEST(PreprocComponentTest, GroupName) {
  EXPECT_STREQ(nlp::NLPComponentRegistrar<nlp::PreprocComponent>::kGroupName,
               "nlp::PreprocComponent");
}

TEST(PreprocComponentTest, ModesAndNames) {
  BareComponent component;
  // A newly built component starts in tokenize mode.
  EXPECT_EQ(component.GetMode(), nlp::PREPROC_TOKENIZE);
  EXPECT_EQ(component.GetModeName(), "PREPROC_TOKENIZE");
  component.SetMode(nlp::PREPROC_ANNOTATE);
  EXPECT_EQ(component.GetModeName(), "PREPROC_ANNOTATE");
  component.SetMode(nlp::PREPROC_ARBITRARY);
  EXPECT_EQ(component.GetModeName(), "PREPROC_ARBITRARY");
  // 7 lies outside the enum, which sends GetModeName to its logging fallback.
  component.SetMode(static_cast<nlp::PreprocMode>(7));
  std::vector<std::pair<int, std::string>> logged;
  // Captures log output so the single ERROR from GetModeName can be checked; the sink is removed
  // right after.
  platform::SetAndroidLogSink([&logged](int priority, const char*, const char* text) {
    logged.emplace_back(priority, text);
  });
  EXPECT_EQ(component.GetModeName(), "");
  platform::SetAndroidLogSink(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].first, 6);  // ERROR
  EXPECT_THAT(logged[0].second, ::testing::HasSubstr("Unknown mode: 7"));
  // Options after the colon take no part in either the name or the short name.
  component.GiveSpec("PreprocBare/bare:k=v");
  EXPECT_EQ(component.GetName(), "PreprocBare");
  EXPECT_EQ(component.GetShortName(), "bare");
}

TEST(PreprocComponentTest, LanguageActivation) {
  BareComponent component;
  EXPECT_TRUE(component.IsLanguageActivated(0));
  EXPECT_TRUE(component.IsLanguageActivated(182));
  // Once any language is listed, only listed ones are active, so 0 now fails.
  component.AddLanguage(16);
  EXPECT_TRUE(component.IsLanguageActivated(16));
  EXPECT_FALSE(component.IsLanguageActivated(0));
}

TEST(ExtendedPreprocOptionsTest, Defaults) {
  ExtendedPreprocOptions options(35);
  EXPECT_EQ(options.language, 35);
  EXPECT_TRUE(options.pre_normalize);
  EXPECT_TRUE(options.post_normalize);
  EXPECT_FALSE(options.ignore_user_input);
  EXPECT_FALSE(options.ignore_rift_groups);
  EXPECT_FALSE(options.apply_skipped_operations);
  options.request_options["use_morphology"] = "true";
  std::string value = "untouched";
  // A missing key returns false and leaves the output as it was.
  EXPECT_FALSE(options.GetOption("absent", &value));
  EXPECT_EQ(value, "untouched");
  EXPECT_TRUE(options.GetOption("use_morphology", &value));
  EXPECT_EQ(value, "true");
}

TEST(PreprocComponentDeathTest, BaseOperationsAreFatal) {
  ExtendedPreprocOptions options(0);
  std::vector<std::unique_ptr<PreprocSegment>> segments;
  BareComponent component;
  component.GiveSpec("PreprocBare/bare");
  // In the matching mode the mode check passes, so the missing-implementation message ends the
  // process.
  EXPECT_DEATH(component.Tokenize(options, &segments),
               "You need to provide an implementation for component PreprocBare");
  component.SetMode(nlp::PREPROC_ANNOTATE);
  // In the wrong mode the CHECK_EQ fires first and prints both mode values.
  EXPECT_DEATH(component.Tokenize(options, &segments),
               "Check failed: PREPROC_TOKENIZE == GetMode\\(\\) \\(0 vs. 1\\) Tokenize method "
               "should only be used in PREROC_TOKENIZE mode but got PREPROC_ANNOTATE");
  EXPECT_DEATH(component.Annotate(options, &segments),
               "You need to provide an implementation for component PreprocBare");
  component.SetMode(nlp::PREPROC_TOKENIZE);
  EXPECT_DEATH(component.Annotate(options, &segments),
               "Annotate method should only be used in PREPROC_ANNOTATE mode but got "
               "PREPROC_TOKENIZE");
  BareComponent without_spec;
  // Without a spec, GetName stops at its CHECK.
  EXPECT_DEATH(without_spec.GetName(), "Check failed: spec_ != nullptr");
}

}  // namespace
