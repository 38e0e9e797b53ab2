/*
 * Tests spec building and InitTranslator's failure logging. It also tests the pivot through
 * English over real dictionary files written into a temporary directory, and the Translator's
 * behaviour with fake dictionary states injected through its factory. InitTranslatorTest captures
 * ERROR-priority log lines through the Android log sink and removes the directory afterwards.
 * FakeTranslatorTest adds es-en and en-de files plus a factory that records each FakeDictState, so
 * that tests can set lexicons and read what each hop was asked for.
 */
#include "translate/native/translate_api.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "gtest/gtest.h"
#include "platform/android/log.h"
#include "translating/native_app/dictionary/testing/fake_dict_state.h"
#include "translating/native_app/dictionary/testing/test_dictionary.h"

namespace translating::offline::service {
namespace {

using native_app::mergeddict::MergedDictionary;

// No rule paths and no secondary directory, so InitTranslator takes the direct road unless a test
// sets one.
TranslatorStrings Strings() {
  TranslatorStrings s;
  s.source_language = "es";
  s.target_language = "de";
  s.dictionary_dir = "/dict";
  s.cache_dir = "/cache";
  return s;
}

// Setting secondary_dictionary_dir does not change DirectSpec; that choice is made only in
// InitTranslator.
TEST(TranslatorSpecTest, DirectAndPivotDictSpecs) {
  TranslatorStrings s = Strings();
  s.nmt_rr = "/nmt";
  s.secondary_stt_rr = "/stt2";
  s.secondary_dictionary_dir = "/dict2";
  const DictSpec direct = DirectSpec(s);
  EXPECT_EQ(direct.source_language(), "es");
  EXPECT_EQ(direct.target_language(), "de");
  EXPECT_EQ(direct.version(), "25");
  EXPECT_EQ(direct.dictionary_dir(), "/dict");
  EXPECT_EQ(direct.cache_dir(), "/cache");
  EXPECT_EQ(direct.nmt_rr(), "/nmt");
  EXPECT_FALSE(direct.has_fallback_pbmt());  // empty rule paths set nothing
  EXPECT_FALSE(direct.has_stt_rr());
  // enable_nmt is never set by the spec builders, so has_enable_nmt is false while its default
  // still reads true.
  EXPECT_FALSE(direct.has_enable_nmt());
  EXPECT_TRUE(direct.enable_nmt());

  const DictSpec first = PivotFirstSpec(s);
  EXPECT_EQ(first.source_language(), "es");
  EXPECT_EQ(first.target_language(), "en");
  EXPECT_EQ(first.dictionary_dir(), "/dict");
  // The second hop takes only the secondary paths: secondary_stt_rr becomes its stt_rr, and the
  // primary nmt_rr is not carried over.
  const DictSpec second = PivotSecondSpec(s);
  EXPECT_EQ(second.source_language(), "en");
  EXPECT_EQ(second.target_language(), "de");
  EXPECT_EQ(second.dictionary_dir(), "/dict2");
  EXPECT_EQ(second.cache_dir(), "/cache");
  EXPECT_EQ(second.stt_rr(), "/stt2");
  EXPECT_FALSE(second.has_nmt_rr());
}

class InitTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the created directory's name.
    char tmpl[] = "/tmp/translate_api_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Only priority 6, Android's ERROR level, is recorded. The previous sink is saved so that
    // TearDown can put it back.
    previous_ = platform::SetAndroidLogSink([this](int prio, const char* tag, const char* text) {
      if (prio == 6) errors_.push_back(text);
    });
  }
  void TearDown() override {
    platform::SetAndroidLogSink(previous_);
    ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0);
  }

  std::string dir_;
  std::vector<std::string> errors_;
  platform::AndroidLogSink previous_;
};

// Message text of a log line "<file>:<line> <text>".
std::string Text(const std::string& line) { return line.substr(line.find(' ') + 1); }

// The temporary directory has no dictionary files, so the load answers 1. Empty strings log as
// nothing after "= ", and each captured text ends in a newline.
TEST_F(InitTranslatorTest, FailedLoadLogsTwelveLinesAndClearsCell) {
  TranslatorStrings s = Strings();
  s.dictionary_dir = dir_;
  s.cache_dir = dir_;
  s.stt_rr = "/rules/stt";
  std::unique_ptr<Translator> cell;
  EXPECT_EQ(InitTranslator(&cell, s), 1);
  EXPECT_EQ(cell, nullptr);
  ASSERT_EQ(errors_.size(), 12u);
  const std::vector<std::string> expected = {
      "Error loading dictionary: 1\n", "dictionary_dir = " + dir_ + "\n",
      "secondary_dictionary_dir = \n", "cache_dir = " + dir_ + "\n",
      "source_language = es\n",        "target_language = de\n",
      "nmt_rr = \n",                   "secondary_nmt_rr = \n",
      "fallback_pbmt = \n",            "secondary_fallback_pbmt = \n",
      "stt_rr = /rules/stt\n",         "secondary_stt_rr = \n"};
  for (size_t i = 0; i < 12; ++i) {
    // rfind with position 0 checks for a prefix: each line must start with the source file's name.
    EXPECT_EQ(errors_[i].rfind("translate_api", 0), 0u) << errors_[i];
    EXPECT_EQ(Text(errors_[i]), expected[i]);
  }
}

TEST_F(InitTranslatorTest, PivotLooksForPairsThroughEnglish) {
  TranslatorStrings s = Strings();
  s.dictionary_dir = dir_;
  s.secondary_dictionary_dir = dir_;
  s.cache_dir = dir_;
  std::unique_ptr<Translator> cell;
  // Only the direct pair's files: the pivot does not find es-en.
  ASSERT_TRUE(native_app::mergeddict::fixtures::WriteTestDictionary(dir_, "es", "de", "25"));
  // The pivot's first hop wants es-en, which is absent, so it fails with 1 before en-de is looked
  // at.
  EXPECT_EQ(InitTranslator(&cell, s), 1);
  // With es-en present the first hop finds and validates its files; its
  // state cannot be built yet, which fails the load with 2.
  ASSERT_TRUE(native_app::mergeddict::fixtures::WriteTestDictionary(dir_, "es", "en", "25"));
  EXPECT_EQ(InitTranslator(&cell, s), 2);
  // A failed load also clears a cell that held nothing before.
  EXPECT_EQ(cell, nullptr);
  // The direct road with the es-de files reaches the same point.
  s.secondary_dictionary_dir.clear();
  EXPECT_EQ(InitTranslator(&cell, s), 2);
}

// An unloaded translator answers 5 both directly and through TranslateText, and so does a null
// translator.
TEST(TranslatorTest, UnloadedTranslatorAnswersStatusFive) {
  Translator translator;
  TranslateRequest request;
  request.set_text("hola");
  const TranslateResponse response = translator.Translate(request);
  EXPECT_EQ(response.status(), NO_DICTIONARY_LOADED);
  EXPECT_FALSE(response.has_translation());
  EXPECT_EQ(TranslateText(&translator, "hola").status, 5);
  EXPECT_EQ(TranslateText(nullptr, "hola").status, 5);
}

// Translators whose dictionaries have fake states, over real files.
class FakeTranslatorTest : public InitTranslatorTest {
 protected:
  void SetUp() override {
    InitTranslatorTest::SetUp();
    // The pair string is split by position: "es-en" gives source "es" (chars 0–1) and target "en"
    // (from char 3).
    for (const char* pair : {"es-en", "en-de"}) {
      const std::string p(pair);
      ASSERT_TRUE(native_app::mergeddict::fixtures::WriteTestDictionary(dir_, p.substr(0, 2),
                                                                       p.substr(3), "25"));
    }
  }
  Translator::DictionaryFactory Factory() {
    return [this](const DictSpec& spec) {
      // The raw pointer is recorded before the MergedDictionary takes ownership; it stays valid
      // while the translator holds that dictionary.
      auto state = std::make_unique<native_app::mergeddict::fixtures::FakeDictState>();
      states_.push_back(state.get());
      return std::make_shared<native_app::mergeddict::MergedDictionary>(spec, std::move(state));
    };
  }
  TranslatorStrings PivotStrings() {
    TranslatorStrings s = Strings();
    s.dictionary_dir = dir_;
    s.secondary_dictionary_dir = dir_;
    s.cache_dir = dir_;
    return s;
  }

  std::vector<native_app::mergeddict::fixtures::FakeDictState*> states_;
};

// The fake states prefix each output with their pair, so the expected text shows both hops in
// order. Lexicons are set on both states, yet none comes back, because neither hop is asked for
// one.
TEST_F(FakeTranslatorTest, PivotTranslatesThroughEnglish) {
  Translator translator(Factory());
  const TranslatorStrings s = PivotStrings();
  ASSERT_EQ(translator.LoadPivot(PivotFirstSpec(s), PivotSecondSpec(s)), 0);
  EXPECT_TRUE(translator.pivot());
  ASSERT_EQ(states_.size(), 2u);
  states_[0]->lexicon = {{"n", "x"}};
  states_[1]->lexicon = {{"n", "y"}};

  TranslateRequest request;
  request.set_text("hola");
  request.set_want_transliteration(true);
  request.set_want_lexicon(true);
  request.set_split_sentences(true);
  const TranslateResponse r = translator.Translate(request);
  EXPECT_EQ(r.status(), TRANSLATED);
  EXPECT_EQ(r.translation(), "en>de:es>en:hola");
  EXPECT_EQ(r.transliteration(), "translit");
  EXPECT_FALSE(r.has_lexicon_items());
  EXPECT_FALSE(states_[0]->last_wanted_transliteration);
  EXPECT_FALSE(states_[0]->last_wanted_lexicon);
  EXPECT_TRUE(states_[1]->last_wanted_transliteration);
  EXPECT_FALSE(states_[1]->last_wanted_lexicon);
  EXPECT_TRUE(states_[1]->last_split);
  // Text mode after loading, and again before each hop.
  EXPECT_EQ(states_[0]->modes, (std::vector<int>{1, 1}));
  EXPECT_EQ(states_[1]->modes, (std::vector<int>{1, 1}));
}

// With target "en", the direct road loads es-en from the fixture files.
TEST_F(FakeTranslatorTest, EqualSpecKeepsLoadedDictionary) {
  Translator translator(Factory());
  TranslatorStrings s = PivotStrings();
  s.secondary_dictionary_dir.clear();
  s.target_language = "en";
  ASSERT_EQ(translator.Load(DirectSpec(s)), 0);
  s.nmt_rr = "/other/rules";  // rule paths are not part of the equality
  ASSERT_EQ(translator.Load(DirectSpec(s)), 0);
  // One state means the factory ran once: the second, equal spec reused the dictionary.
  EXPECT_EQ(states_.size(), 1u);
  EXPECT_TRUE(translator.loaded());
  EXPECT_EQ(TranslateText(&translator, "hola").translation, "es>en:hola");

  // A failing load of another pair empties the slot and unloads.
  s.source_language = "fr";
  // fr-en has no files, so the load answers 1, the slot is emptied and translation answers 5.
  EXPECT_EQ(translator.Load(DirectSpec(s)), 1);
  EXPECT_FALSE(translator.loaded());
  EXPECT_EQ(TranslateText(&translator, "hola").status, 5);
}

// A failed load says whether memory ran out and why; so does a stopped
// translation.
class ThrowingState : public native_app::mergeddict::fixtures::FakeDictState {
 public:
  explicit ThrowingState(std::function<void()> thrower) : thrower_(std::move(thrower)) {}
  void Translate(bool, const std::string&, const std::string&, const std::string&, bool,
                 std::string*, std::string*, ExecutionInfo*,
                 std::multimap<std::string, std::string>*) override {
    thrower_();
  }

 private:
  std::function<void()> thrower_;
};

TEST_F(FakeTranslatorTest, FailuresSayWhetherMemoryRanOut) {
  TranslatorStrings s = PivotStrings();
  s.secondary_dictionary_dir.clear();
  s.target_language = "en";
  const std::function<void()> bad_alloc = [] { throw std::bad_alloc(); };
  const std::function<void()> system_error = [] {
    throw std::system_error(std::make_error_code(std::errc::io_error), "reading");
  };
  // Each thrower is run through the load path and the translation path, once as std::bad_alloc and
  // once as std::system_error.
  for (const bool memory : {true, false}) {
    const std::function<void()>& thrower = memory ? bad_alloc : system_error;
    // The factory throws before any dictionary exists, and LoadSlot's handler answers 2.
    Translator loader([&](const DictSpec&) -> std::shared_ptr<MergedDictionary> {
      thrower();
      return nullptr;
    });
    EXPECT_EQ(loader.Load(DirectSpec(s)), 2);
    EXPECT_EQ(loader.failure().out_of_memory, memory);
    EXPECT_NE(loader.failure().reason.find("Dictionary load stopped by"), std::string::npos);

    // This load succeeds; the ThrowingState throws only from Translate, which TranslateText turns
    // into a stopped result.
    Translator translator([&](const DictSpec& spec) {
      return std::make_shared<MergedDictionary>(spec, std::make_unique<ThrowingState>(thrower));
    });
    ASSERT_EQ(translator.Load(DirectSpec(s)), 0);
    const TextTranslation stopped = TranslateText(&translator, "hola");
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.out_of_memory, memory);
  }

  // The dictionary's own reasons, through InitTranslator: a state that
  // cannot be built from sound files, then a damaged file.
  native_app::mergeddict::fixtures::FakeDictState* state = nullptr;
  // init_ok false makes a state that cannot be built from files that pass their checks: code 2,
  // not out of memory.
  Translator refusing([&](const DictSpec& spec) {
    auto fake = std::make_unique<native_app::mergeddict::fixtures::FakeDictState>();
    fake->init_ok = false;
    state = fake.get();
    return std::make_shared<MergedDictionary>(spec, std::move(fake));
  });
  EXPECT_EQ(refusing.Load(DirectSpec(s)), 2);
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(refusing.failure().out_of_memory);
  EXPECT_EQ(refusing.failure().reason.rfind("The dictionary files in " + dir_ +
                                                " pass their checks but could not be built",
                                            0),
            0u)
      << refusing.failure().reason;

  // Truncating the fixture file to 100 bytes makes its header disagree with its size.
  // InitTranslator uses the default factory, so the real dictionary reports this.
  const std::string both = dir_ + "/merged_dict_en_es_25_both.bin";
  ASSERT_EQ(truncate(both.c_str(), 100), 0);
  LoadFailure failure;
  std::unique_ptr<Translator> cell;
  EXPECT_EQ(InitTranslator(&cell, s, &failure), 2);
  EXPECT_FALSE(failure.out_of_memory);
  EXPECT_EQ(failure.reason.rfind("Dictionary file " + both + " is truncated: its header says ", 0),
            0u)
      << failure.reason;
  EXPECT_NE(failure.reason.find(" the file has 100"), std::string::npos) << failure.reason;
}

TEST_F(FakeTranslatorTest, FailedPivotUnloads) {
  Translator translator(Factory());
  TranslatorStrings s = PivotStrings();
  // es-en loads but en-it has no files, so slot 1 fails.
  s.target_language = "it";  // en-it is missing
  EXPECT_EQ(translator.LoadPivot(PivotFirstSpec(s), PivotSecondSpec(s)), 1);
  EXPECT_FALSE(translator.loaded());
  EXPECT_FALSE(translator.pivot());

  // A translator that was loaded: the failed slot is emptied, so it must
  // not translate any more (neither with an empty slot nor with a
  // dictionary of another pair).
  s = PivotStrings();
  s.secondary_dictionary_dir.clear();
  s.target_language = "en";
  ASSERT_EQ(translator.Load(DirectSpec(s)), 0);
  // Slot 0's spec now differs (fr-en), so the earlier es-en dictionary is dropped and the load
  // fails.
  s.source_language = "fr";  // fr-en is missing: slot 0 fails
  EXPECT_EQ(translator.LoadPivot(PivotFirstSpec(s), PivotSecondSpec(s)), 1);
  EXPECT_FALSE(translator.loaded());
  EXPECT_EQ(TranslateText(&translator, "hola").status, 5);

  s = PivotStrings();
  // Both hops load; next, slot 0's equal spec is kept while slot 1's en-it fails, and the
  // translator must still unload.
  ASSERT_EQ(translator.LoadPivot(PivotFirstSpec(s), PivotSecondSpec(s)), 0);
  s.target_language = "it";  // slot 0 kept (es-en), slot 1 fails
  EXPECT_EQ(translator.LoadPivot(PivotFirstSpec(s), PivotSecondSpec(s)), 1);
  EXPECT_FALSE(translator.loaded());
  EXPECT_EQ(TranslateText(&translator, "hola").status, 5);
}

}  // namespace
}  // namespace translating::offline::service
