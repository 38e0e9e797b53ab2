// The selector, the factory and the registered components.
#include "nlp/postproc/legacy/postprocessor_selector.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "nlp/postproc/legacy/language_postproc_component.h"
#include "nlp/postproc/legacy/korean_postprocessing.h"
#include "nlp/postproc/legacy/latin_postprocessing.h"
#include "nlp/postproc/legacy/polynesian_postprocessing.h"
#include "nlp/postproc/legacy/postproc_component_factory.h"

namespace nlp {
namespace {

using namespace i18n::languages;  // NOLINT

// Calling GetInstance first makes the selector's constructor register every component before the
// factory is queried.
PostprocComponentFactory* Factory() {
  PostprocessorSelector::GetInstance();
  return PostprocComponentFactory::GetSingletonFactory();
}

TEST(PostprocessorSelectorTest, ComponentForEveryLanguageButUnknown) {
  PostprocComponentFactory* factory = Factory();
  // Covers the same 183 ids as the selector's constructor loop.
  for (int language = 0; language < 183; ++language) {
    PostprocComponent* component = factory->ByLanguage(language);
    if (language == UNKNOWN_LANGUAGE) {
      EXPECT_EQ(component, nullptr);
      continue;
    }
    ASSERT_NE(component, nullptr) << language;
    // The component's language and its type name must both agree with the table the selector used
    // to create it.
    EXPECT_EQ(component->Language(), language);
    EXPECT_EQ(component->GetName(), PostprocessorSelector::ComponentTypeFor(language));
  }
  // Ids just outside the range on either side have no component.
  EXPECT_EQ(factory->ByLanguage(183), nullptr);
  EXPECT_EQ(factory->ByLanguage(-1), nullptr);
  const struct {
    int language;
    const char* type;
  } rows[] = {
      {MARATHI, "LatinPostprocessor"},     {HAWAIIAN, "LatinPostprocessor"},
      {SAMOAN, "LatinPostprocessor"},      {ENGLISH, "LatinPostprocessor"},
      {127, "ChinesePostprocessor"},       {CHINESE_T, "ChinesePostprocessor"},
      {ARABIC, "ArabicPostprocessor"},     {URDU, "ArabicPostprocessor"},
      {JAPANESE, "JapanesePostprocessor"}, {KOREAN, "KoreanPostprocessor"},
      {KAZAKH, "KazakhPostprocessor"},     {KHMER, "ThaiPostprocessor"},
      {HINDI, "DandaPostprocessor"},       {SANSKRIT, "DandaPostprocessor"},
  };
  // These rows pin the table for named languages, including the raw id 127, which maps to the
  // Chinese type.
  for (const auto& row : rows) {
    EXPECT_EQ(factory->ByLanguage(row.language)->GetName(), row.type) << row.language;
  }
}

// Neither the full spec of an existing component nor its bare language code creates a new
// component; both return the existing one.
TEST(PostprocessorSelectorTest, ExistingComponentsAreFoundBySpecAndShortName) {
  PostprocComponentFactory* factory = Factory();
  PostprocComponent* english = factory->ByLanguage(ENGLISH);
  EXPECT_EQ(factory->CreateComponent("LatinPostprocessor/en:language=ENGLISH"), english);
  EXPECT_EQ(factory->CreateComponent("en"), english);
  EXPECT_EQ(factory->CreateComponent("zh-TW"), factory->ByLanguage(CHINESE_T));
  EXPECT_EQ(factory->GetExistingComponent("ar"), factory->ByLanguage(ARABIC));
}

TEST(PostprocessorSelectorTest, PostprocessRunsTheLanguageComponent) {
  PostprocessorSelector* selector = PostprocessorSelector::GetInstance();
  PreprocText text;
  const struct {
    int language;
    const char* translation;
    const char* source;
    const char* expected;
  } cases[] = {
      {ENGLISH, "i do n't know , he said .", "Je", "I don't know, he said."},
      {CHINESE, "\u4F60 \u597D , hello", "Hi", "\u4F60\u597D\uFF0Chello"},
      {KOREAN, "그 는 학생 이다 .", "He", "그는 학생이다."},
      {ARABIC, "هذا@ كتاب ?", "Is", "هذاكتاب؟"},
      {HINDI, "\u0928\u092E\u0938\u094D\u0924\u0947 .", "Hi", "\u0928\u092E\u0938\u094D\u0924\u0947\u0964"},
      {THAI, "\u0E01 \u0E02", "x", "\u0E01\u0E02"},
      {KAZAKH, "\" a \"", "x", "«a»"},
  };
  // One PreprocText serves every case, so each Postprocess call must fully replace the previous
  // output.
  for (const auto& c : cases) {
    EXPECT_TRUE(selector->Postprocess(c.language, c.translation, c.source, false, false, &text));
    EXPECT_EQ(text.ToString(), c.expected) << c.translation;
  }
  EXPECT_TRUE(selector->Postprocess(ENGLISH, "hello", "Hi", /*skip_capitalization=*/true, false,
                                    &text));
  EXPECT_EQ(text.ToString(), "hello");
  // The source sentence ends at its first NUL byte.
  const std::string source("\0Hi", 3);
  // Because the source ends at the NUL, it reads as empty here. An empty source still leads to
  // capitalisation, as with "hello" becoming "Hello".
  EXPECT_TRUE(selector->Postprocess(ENGLISH, "hello", source, false, false, &text));
  EXPECT_EQ(text.ToString(), "Hello");
}

// There are four threads, each doing 200 runs, for 800 runs in all over the shared per-language
// components.
TEST(PostprocessorSelectorTest, ThreadsShareTheComponents) {
  // One instance per language serves concurrent sentences.
  const struct {
    int language;
    const char* translation;
    const char* expected;
  } work[] = {
      {ENGLISH, "i do n't know .", "I don't know."},
      {KOREAN, "그 는 학생 이다", "그는 학생이다"},
      {CHINESE, "\u4F60 , \u597D", "\u4F60\uFF0C\u597D"},
      {HAWAIIAN, "ka'a", "Ka'a"},
  };
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (const auto& w : work) {
    // Each thread owns its PreprocText, so the components are the only state the threads share.
    threads.emplace_back([&w, &mismatches] {
      PreprocText text;
      for (int i = 0; i < 200; ++i) {
        PostprocessorSelector::GetInstance()->Postprocess(w.language, w.translation, "X", false,
                                                          false, &text);
        // The counter is atomic because all threads increment it concurrently.
        if (text.ToString() != w.expected) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(PostprocComponentTest, PolynesianComponentFromItsOwnSpec) {
  // The selector never picks it; as a component it converts okinas.
  PolynesianPostprocessor haw;
  // The component is built directly from its own spec, outside the factory, so there is no clash
  // with the factory's Latin component for the same language.
  haw.Init("language=HAWAIIAN");
  PostprocOptions options;
  options.language = HAWAIIAN;
  options.source_sentence = "x";
  PreprocText text;
  text.FromString("hale ka'a");
  EXPECT_TRUE(haw.Postprocess(options, &text));
  EXPECT_EQ(text.ToString(), "hale ka\u02BBa");
}

// Each EXPECT_DEATH runs in a child process, so the fatal calls leave the factory in the parent
// unchanged.
TEST(PostprocComponentDeathTest, FatalSpecs) {
  PostprocComponentFactory* factory = Factory();
  // A new component name for a language that already has a component is fatal rather than a
  // lookup.
  EXPECT_DEATH(factory->CreateComponent("LatinPostprocessor/en2:language=ENGLISH"),
               "Double insertion of component for language: ENGLISH");
  EXPECT_DEATH(factory->CreateComponent("ThaiPostprocessor/th2:language=THAI:mode=x"),
               "Unknown option \"mode\"");
  EXPECT_DEATH(factory->CreateComponent("ArabicPostprocessor/ar2:language=Nolanguage"),
               "LanguageFromName\\(value, &language_\\).*Could not parse language 'Nolanguage'");
  // A spec without a language option leaves the language unknown, which a component may not have.
  EXPECT_DEATH(factory->CreateComponent("KoreanPostprocessor/ko2"),
               "lang != i18n::languages::UNKNOWN_LANGUAGE");
  EXPECT_DEATH(factory->CreateComponent("NoSuchPostprocessor/x:language=ENGLISH"),
               "Failed to create PostprocComponent with spec");
  // The null-text CHECK fires before the language lookup, so the unknown language is never
  // reached.
  EXPECT_DEATH(PostprocessorSelector::GetInstance()->Postprocess(UNKNOWN_LANGUAGE, "a", "", false,
                                                                 false, nullptr),
               "pptext != nullptr");
  PreprocText text;
  // With a valid text, the missing component for UNKNOWN_LANGUAGE is what ends the process.
  EXPECT_DEATH(
      PostprocessorSelector::GetInstance()->Postprocess(UNKNOWN_LANGUAGE, "a", "", false, false,
                                                        &text),
      "postproc != nullptr");
  // A token with a blank inside splits when the Latin component rebuilds
  // the text from its surfaces: the token count changes.
  PreprocText split;
  // The one token's surface "a b" becomes two tokens once the component rebuilds the text from its
  // surfaces.
  split.AddUnit()->AddToken("a b");
  EXPECT_DEATH(PostprocessorSelector::GetInstance()->PostprocessTokens(ENGLISH, "", false, false,
                                                                       &split),
               "Postprocessing changed the number of tokens, which is an error.(.|\n)*"
               "Language: ENGLISH(.|\n)*Raw sentence: \\[a b\\](.|\n)*"
               "Number of tokens in raw sentence: 1(.|\n)*"
               "Number of tokens in postprocessed sentence: 2(.|\n)*Exiting.");
  // Postprocess before Init is fatal because the component has no post-processor yet.
  KoreanPostprocessor uninitialised;
  PostprocOptions options;
  EXPECT_DEATH(uninitialised.Postprocess(options, &text), "'postprocessor_' Must be non-null");
}

TEST(PostprocComponentTest, KoreanSpecsMatchNamesIgnoringCase) {
  KoreanPostprocessor a;
  // Language names in a spec match regardless of case.
  a.Init("language=Korean");
  EXPECT_EQ(a.Language(), KOREAN);
  KoreanPostprocessor b;
  b.Init("language=KOREAN");
  EXPECT_EQ(b.Language(), KOREAN);
  // The last language option wins.
  LatinPostprocessor c;
  // Options are read left to right, so the later language replaces the earlier one.
  c.Init("language=FRENCH:language=GERMAN");
  EXPECT_EQ(c.Language(), GERMAN);
  EXPECT_EQ(c.postprocessor()->language(), GERMAN);
  // Init again replaces the post-processor; without a language option the
  // earlier language stays.
  const legacy_postproc::BasePostProcessor* first = c.postprocessor();
  // An empty spec still builds a fresh post-processor, which reuses the language kept from the
  // previous Init.
  c.Init("");
  EXPECT_EQ(c.Language(), GERMAN);
  ASSERT_NE(c.postprocessor(), nullptr);
  EXPECT_NE(c.postprocessor(), first);
  EXPECT_EQ(c.postprocessor()->language(), GERMAN);
}

}  // namespace
}  // namespace nlp
