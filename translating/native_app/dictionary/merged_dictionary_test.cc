/*
 * Tests the language-code helpers, the file naming, spec equality, and Load and Translate of
 * MergedDictionary. The load tests each work in a fresh temporary directory with dict and cache
 * subdirectories, filled by the test-dictionary fixture. The real MergedDictState serves the cases
 * where the state cannot be built, so those loads end in code 2. FakeDictState, which counts its
 * calls and echoes canned answers, serves the loads that must succeed and the checks of
 * Translate's wrapping.
 */
#include "translating/native_app/dictionary/merged_dictionary.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/file/file_helpers.h"
#include "gtest/gtest.h"
#include "platform/android/log_capture.h"
#include "security/util/sha256.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/testing/build_id_writer.h"
#include "translating/native_app/dictionary/testing/container_writer.h"
#include "translating/native_app/dictionary/testing/fake_dict_state.h"
#include "translating/native_app/dictionary/testing/test_dictionary.h"

namespace translating::native_app::mergeddict {
namespace {

// Version "25" appears in every expected file name below.
DictSpec Spec(const std::string& src, const std::string& trg, const std::string& dict_dir,
              const std::string& cache_dir) {
  DictSpec spec;
  spec.set_source_language(src);
  spec.set_target_language(trg);
  spec.set_version("25");
  spec.set_dictionary_dir(dict_dir);
  spec.set_cache_dir(cache_dir);
  return spec;
}

// The paths come in file-kind order, so each index is the kind.
std::vector<std::string> Paths(const MergedDictionary& dict) {
  std::vector<std::string> paths;
  for (const auto& f : dict.files()) paths.push_back(f->path);
  return paths;
}

TEST(LanguageCodesTest, NormalizeAndSets) {
  // By these cases only the script subtags Hant, Hans and Cyrl are dropped; region TW and script
  // Latn stay.
  EXPECT_EQ(NormalizeLanguageCode("zh-Hant"), "zh");
  EXPECT_EQ(NormalizeLanguageCode("zh-Hans"), "zh");
  EXPECT_EQ(NormalizeLanguageCode("sr-Cyrl"), "sr");
  EXPECT_EQ(NormalizeLanguageCode("zh-TW"), "zh-TW");
  EXPECT_EQ(NormalizeLanguageCode("sr-Latn"), "sr-Latn");
  EXPECT_TRUE(IsInLanguageSetA("zh-Hant"));
  EXPECT_TRUE(IsInLanguageSetA("th"));
  EXPECT_FALSE(IsInLanguageSetA("-ja"));
  // Letter case does not matter to any language test.
  EXPECT_TRUE(IsInLanguageSetA("JA"));
  EXPECT_TRUE(IsInLanguageSetA("Ja-jp"));
  EXPECT_EQ(PrimaryLanguage("ZH-tw"), "zh");
  EXPECT_TRUE(IsChineseCode("ZH"));
  EXPECT_TRUE(IsTraditionalChineseCode("zh-HANT"));
  EXPECT_FALSE(IsInLanguageSetB("zh"));
  EXPECT_TRUE(IsInLanguageSetB("jw-x"));
  EXPECT_TRUE(IsChineseCode("zh-TW"));
  EXPECT_FALSE(IsChineseCode("zhx"));
  EXPECT_TRUE(IsTraditionalChineseCode("zh-Hant"));
  EXPECT_FALSE(IsTraditionalChineseCode("zh-TW"));
  // JoinPath always inserts one '/', even after an empty directory or one ending in '/'.
  EXPECT_EQ(JoinPath("", "a"), "/a");
  EXPECT_EQ(JoinPath("d/", "a"), "d//a");
}

TEST(MergedDictionaryTest, FileNames) {
  MergedDictionary es_en(Spec("es", "en", "/d", "/c"));
  // "en" sorts before "es" in every name, and the "from" file uses the source code. Index 2 is the
  // unused kind with an empty path, and the two caches sit in /c.
  EXPECT_EQ(Paths(es_en), (std::vector<std::string>{
                              "/d/merged_dict_en_es_25_both.bin",
                              "/d/merged_dict_en_es_25_from_es.bin",
                              "",
                              "/d/merged_dict_en_es_25_update.bin",
                              "/c/merged_dict_en_es_25_ocrfrom_en.bin",
                              "/c/merged_dict_en_es_25_ocrfrom_es.bin",
                          }));
  // Only the source language's cache belongs to this direction.
  const auto& f = es_en.files();
  // The arguments are lower, higher, source and target codes.
  EXPECT_FALSE(f[4]->BelongsToSource("en", "es", "es", "en"));
  EXPECT_TRUE(f[5]->BelongsToSource("en", "es", "es", "en"));

  // zh-Hant is normalised to zh, and the trailing '/' of "c/" is kept, giving "c//".
  MergedDictionary zh(Spec("zh-Hant", "en", "d", "c/"));
  EXPECT_EQ(Paths(zh)[1], "d/merged_dict_en_zh_25_from_zh.bin");
  EXPECT_EQ(Paths(zh)[5], "c//merged_dict_en_zh_25_ocrfrom_zh.bin");
  MergedDictionary tw(Spec("zh-TW", "en", "d", "c"));
  // zh-TW is no script tag, so it stays whole in the names.
  EXPECT_EQ(Paths(tw)[1], "d/merged_dict_en_zh-TW_25_from_zh-TW.bin");
}

TEST(MergedDictionaryTest, ChecksumsByBareFileName) {
  DictSpec spec = Spec("es", "en", "/d", "/c");
  (*spec.mutable_file_checksum_map())["merged_dict_en_es_25_update.bin"] = "ab";
  (*spec.mutable_file_checksum_map())["/d/merged_dict_en_es_25_both.bin"] = "cd";
  MergedDictionary dict(spec);
  // The bare-name key matches; the key holding the full path is ignored, leaving the both file
  // without a digest.
  EXPECT_EQ(dict.files()[3]->expected_sha256, "ab");
  EXPECT_EQ(dict.files()[0]->expected_sha256, "");
}

TEST(MergedDictionaryTest, SpecEquality) {
  DictSpec a = Spec("es", "en", "/d", "/c");
  DictSpec b = a;
  b.set_nmt_rr("/rules");
  (*b.mutable_file_checksum_map())["x"] = "y";
  // nmt_rr and the checksum map differ but are not compared.
  EXPECT_TRUE(DictSpecEquals(a, b));
  b.set_spare_string("");  // present but empty equals absent
  EXPECT_TRUE(DictSpecEquals(a, b));
  b.set_enable_nmt(false);
  EXPECT_FALSE(DictSpecEquals(a, b));
  b = a;
  b.set_cache_dir("/c2");
  EXPECT_FALSE(DictSpecEquals(a, b));
}

class MergedDictionaryLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp gives each test its own directory, and TearDown removes it entirely.
    char tmpl[] = "/tmp/merged_dictionary_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    dict_dir_ = dir_ + "/dict";
    cache_dir_ = dir_ + "/cache";
    ASSERT_EQ(system(("mkdir -p " + dict_dir_ + " " + cache_dir_).c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0); }

  std::string DictPath(const std::string& name) { return dict_dir_ + "/" + name; }
  std::string CachePath(const std::string& name) { return cache_dir_ + "/" + name; }
  void Write(const std::string& path, const std::string& content) {
    ASSERT_TRUE(file::WriteFile(path, content.data(), content.size()));
  }
  // A new dictionary for every call keeps loads independent. The helper also expects failure each
  // time, so it suits only failing cases.
  int Load(const DictSpec& spec) {
    MergedDictionary dict(spec);
    const int rc = dict.Load();
    EXPECT_FALSE(dict.loaded());
    return rc;
  }

  std::string dir_, dict_dir_, cache_dir_;
};

TEST_F(MergedDictionaryLoadTest, MissingFilesGiveOne) {
  const DictSpec spec = Spec("es", "en", dict_dir_, cache_dir_);
  // Nothing has been written yet, so the first required file is missing.
  EXPECT_EQ(Load(spec), 1);
  ASSERT_TRUE(fixtures::WriteTestDictionary(dict_dir_, "es", "en", "25"));
  file::RemoveFile(DictPath("merged_dict_en_es_25_update.bin"));
  EXPECT_EQ(Load(spec), 1);
  // A directory in place of a required file is not a file.
  ASSERT_EQ(mkdir(DictPath("merged_dict_en_es_25_update.bin").c_str(), 0700), 0);
  EXPECT_EQ(Load(spec), 1);
}

TEST(LanguageCodesTest, WellFormedCodes) {
  // The first subtag may have eight characters but not nine ("abcdefghi" fails). The
  // fifteen-character code passes, while one more letter makes it fail.
  for (const char* code : {"en", "zh-Hant", "sr-Cyrl", "ban", "x", "de-1996", "abcdefgh-ijklmn"}) {
    EXPECT_TRUE(IsWellFormedLanguageCode(code)) << code;
  }
  // Refused: the empty code, path pieces, underscores, stray or doubled hyphens, spaces, newlines
  // and non-ASCII bytes.
  for (const char* code : {"", "../../x", "en/", "en_US", "-en", "en-", "en--US", "e n",
                           "abcdefghi", "abcdefgh-ijklmno", "en\n", "\xC3\xA9n"}) {
    EXPECT_FALSE(IsWellFormedLanguageCode(code)) << code;
  }
}

// Caller codes that are no language tag name no file: nothing is opened,
// written or deleted.
TEST_F(MergedDictionaryLoadTest, CodesThatAreNoTagGiveOne) {
  ASSERT_TRUE(fixtures::WriteTestDictionary(dict_dir_, "es", "en", "25"));
  for (const auto& [src, trg] : std::vector<std::pair<std::string, std::string>>{
           {"../x", "en"}, {"es", "../../x"}, {"es", ""}, {"es\n", "en"}, {"es", "en/"}}) {
    MergedDictionary dict(Spec(src, trg, dict_dir_, cache_dir_));
    // Every path stays empty, so no file can be touched.
    for (const auto& f : dict.files()) EXPECT_EQ(f->path, "") << src << " " << trg;
    EXPECT_EQ(dict.Load(), 1) << src << " " << trg;
    EXPECT_FALSE(dict.loaded());
  }
}

TEST_F(MergedDictionaryLoadTest, EmptyDigestFailingOrInvalidGiveTwo) {
  ASSERT_TRUE(fixtures::WriteTestDictionary(dict_dir_, "es", "en", "25"));
  const std::string update = DictPath("merged_dict_en_es_25_update.bin");
  std::vector<char> good;
  ASSERT_TRUE(file::ReadFileToBuffer(update, &good));
  const std::string good_bytes(good.begin(), good.end());

  DictSpec spec = Spec("es", "en", dict_dir_, cache_dir_);
  // An empty file gives code 2.
  Write(update, "");
  EXPECT_EQ(Load(spec), 2);
  // Bytes that are no container also give code 2.
  Write(update, "not a container at all, but long enough to be looked at as one....");
  EXPECT_EQ(Load(spec), 2);

  Write(update, good_bytes);
  const std::string digest = security::Sha256Hex(good_bytes);
  std::string upper = digest;
  // Upper-case hex is refused, so the digest must match in its lower-case form.
  for (char& c : upper) c = toupper(c);
  (*spec.mutable_file_checksum_map())["merged_dict_en_es_25_update.bin"] = upper;
  EXPECT_EQ(Load(spec), 2);

  // With the right digest every file passes its checks and validates; the
  // state cannot be built from the segments yet, which is also code 2.
  (*spec.mutable_file_checksum_map())["merged_dict_en_es_25_update.bin"] = digest;
  auto owned = std::make_unique<MergedDictState>();
  MergedDictState* state = owned.get();
  MergedDictionary dict(spec, std::move(owned));
  // The state got all three dictionary files and the fixture's segments, yet its Init still fails.
  EXPECT_EQ(dict.Load(), 2);
  EXPECT_EQ(state->files().size(), 3u);
  EXPECT_EQ(state->segments().size(), 7u);
}

TEST_F(MergedDictionaryLoadTest, FailedLoadDeletesCacheFilesOfBothSides) {
  ASSERT_TRUE(fixtures::WriteTestDictionary(dict_dir_, "es", "en", "25"));
  const std::string own = CachePath("merged_dict_en_es_25_ocrfrom_es.bin");
  const std::string other = CachePath("merged_dict_en_es_25_ocrfrom_en.bin");
  Write(own, "stale");
  Write(other, "stale");
  auto owned = std::make_unique<MergedDictState>();
  MergedDictState* state = owned.get();
  MergedDictionary dict(Spec("es", "en", dict_dir_, cache_dir_), std::move(owned));
  // Both stale caches are deleted before the retry. The retry fails in InitState, before any cache
  // would be generated, so none comes back.
  EXPECT_EQ(dict.Load(), 2);
  EXPECT_FALSE(file::FileExists(own, nullptr));
  EXPECT_FALSE(file::FileExists(other, nullptr));
  // The retry read the dictionary files again and validated them.
  EXPECT_EQ(state->segments().size(), 7u);
}

TEST_F(MergedDictionaryLoadTest, UnloadedDictionaryAnswersStatusFive) {
  MergedDictionary dict(Spec("es", "en", dict_dir_, cache_dir_));
  TranslateRequest request;
  request.set_text("hola");
  const TranslateResponse response = dict.Translate(request, false);
  EXPECT_EQ(response.status(), offline::service::NO_DICTIONARY_LOADED);
  // Only the status field is present in the serialized form.
  EXPECT_EQ(response.SerializeAsString(), std::string("\x20\x05", 2));
}

// ---- with a state that can be built ---------------------------------------

using fixtures::FakeDictState;

class FakeStateLoadTest : public MergedDictionaryLoadTest {
 protected:
  void SetUp() override {
    MergedDictionaryLoadTest::SetUp();
    // Each test here starts with the es/en fixture files.
    ASSERT_TRUE(fixtures::WriteTestDictionary(dict_dir_, "es", "en", "25"));
  }
  // A dictionary over a fake state that the test keeps observing.
  std::unique_ptr<MergedDictionary> Make(const DictSpec& spec, FakeDictState** state) {
    auto owned = std::make_unique<FakeDictState>();
    *state = owned.get();
    // The raw pointer stays valid while the returned dictionary owns the state.
    return std::make_unique<MergedDictionary>(spec, std::move(owned));
  }
  // Reports which of the two cache files exist.
  std::vector<std::string> CacheFiles() {
    std::vector<std::string> names;
    for (const char* n : {"merged_dict_en_es_25_ocrfrom_en.bin",
                          "merged_dict_en_es_25_ocrfrom_es.bin"}) {
      if (file::FileExists(CachePath(n), nullptr)) names.push_back(n);
    }
    return names;
  }
};

TEST_F(FakeStateLoadTest, GeneratesSourceCacheOnceAndReusesIt) {
  const DictSpec spec = Spec("es", "en", dict_dir_, cache_dir_);
  FakeDictState* state;
  auto dict = Make(spec, &state);
  ASSERT_EQ(dict->Load(), 0);
  EXPECT_TRUE(dict->loaded());
  EXPECT_EQ(state->ocr_calls, 1);
  // The state holds three dictionary files plus the generated cache.
  EXPECT_EQ(state->init_calls, 2);  // before and after the cache was added
  EXPECT_EQ(state->files.size(), 4u);
  EXPECT_EQ(state->modes, std::vector<int>{kTextMode});
  EXPECT_EQ(state->src_code, "es");
  // Only the source language's cache, and no temporary file left behind.
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{"merged_dict_en_es_25_ocrfrom_es.bin"});
  // Exactly one entry in the cache directory shows the temporary file was renamed, not left
  // behind.
  EXPECT_EQ(system(("test $(ls " + cache_dir_ + " | wc -l) -eq 1").c_str()), 0);

  FakeDictState* second_state;
  auto second = Make(spec, &second_state);
  ASSERT_EQ(second->Load(), 0);
  // The second dictionary finds the cache and loads it with the others, so it neither generates it
  // nor runs a second Init.
  EXPECT_EQ(second_state->ocr_calls, 0);
  EXPECT_EQ(second_state->init_calls, 1);
  EXPECT_EQ(second_state->files.size(), 4u);
}

TEST_F(FakeStateLoadTest, StaleCacheIsDeletedAndRebuilt) {
  Write(CachePath("merged_dict_en_es_25_ocrfrom_es.bin"), "stale and not a container");
  FakeDictState* state;
  auto dict = Make(Spec("es", "en", dict_dir_, cache_dir_), &state);
  ASSERT_EQ(dict->Load(), 0);
  // The stale file makes the first attempt fail. Setup then runs again for the retry, which
  // generates the cache once.
  EXPECT_EQ(state->setup_calls, 2);
  EXPECT_EQ(state->ocr_calls, 1);
  std::vector<char> rebuilt;
  ASSERT_TRUE(file::ReadFileToBuffer(CachePath("merged_dict_en_es_25_ocrfrom_es.bin"), &rebuilt));
  EXPECT_NE(std::string(rebuilt.begin(), rebuilt.end()).find("ocr"), std::string::npos);
}

TEST_F(FakeStateLoadTest, CacheFailures) {
  DictSpec spec = Spec("es", "en", dict_dir_, cache_dir_);
  // A digest given for a cache file that is rebuilt with other content.
  (*spec.mutable_file_checksum_map())["merged_dict_en_es_25_ocrfrom_es.bin"] =
      security::Sha256Hex("something else");
  FakeDictState* state;
  auto dict = Make(spec, &state);
  // The generated cache fails its digest on both attempts. The first copy is deleted before the
  // retry, which writes it again.
  EXPECT_EQ(dict->Load(), 2);
  EXPECT_EQ(state->ocr_calls, 2);  // built on both attempts
  // The second attempt's file stays; the load is failed all the same.
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{"merged_dict_en_es_25_ocrfrom_es.bin"});

  // A cache directory that cannot be written: 6.
  auto unwritable = Make(Spec("es", "en", dict_dir_, dir_ + "/no/such/dir"), &state);
  // The write into a directory that does not exist fails, giving 6.
  EXPECT_EQ(unwritable->Load(), 6);
  // A state that cannot index its words fails as a bad dictionary.
  file::RemoveFile(CachePath("merged_dict_en_es_25_ocrfrom_es.bin"));
  auto no_content = Make(Spec("es", "en", dict_dir_, cache_dir_), &state);
  state->ocr_ok = false;
  // WriteOcrCache fails before any write, so no cache file appears.
  EXPECT_EQ(no_content->Load(), 2);
  EXPECT_TRUE(CacheFiles().empty());
}

// The files of one build load, as do files written without build ids; files
// of different builds are refused before the state sees them, with one
// ERROR naming two of them.
TEST_F(FakeStateLoadTest, FilesOfDifferentBuildsAreRefused) {
  const std::string names[] = {"merged_dict_en_es_25_both.bin", "merged_dict_en_es_25_from_es.bin",
                               "merged_dict_en_es_25_update.bin"};
  std::string old_files[3];
  for (int i = 0; i < 3; ++i) {
    std::vector<char> bytes;
    ASSERT_TRUE(file::ReadFileToBuffer(DictPath(names[i]), &bytes));
    old_files[i].assign(bytes.begin(), bytes.end());
  }
  std::string bound[3] = {old_files[0], old_files[1], old_files[2]};
  // A single AddBuildId call over all three files models one build; the separate call on
  // other_update models another.
  fixtures::AddBuildId({&bound[0], &bound[1], &bound[2]});
  std::string other_update = old_files[2];
  fixtures::AddBuildId({&other_update});
  const struct {
    const char* name;
    std::string files[3];
    int code;
  } cases[] = {
      {"written before ids", {old_files[0], old_files[1], old_files[2]}, 0},
      {"one build", {bound[0], bound[1], bound[2]}, 0},
      {"update of another build", {bound[0], bound[1], other_update}, 2},
      {"from without id", {bound[0], old_files[1], bound[2]}, 2},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) Write(DictPath(names[i]), c.files[i]);
    FakeDictState* state;
    auto dict = Make(Spec("es", "en", dict_dir_, cache_dir_), &state);
    // The capture lives for one case, so the counts below see only that case's log.
    platform::ScopedAndroidLogCapture capture;
    EXPECT_EQ(dict->Load(), c.code) << c.name;
    EXPECT_EQ(capture.CountContaining("come from different builds"), c.code == 0 ? 0 : 1)
        << c.name;
    if (c.code != 0) {
      // Refused builds never reach Init.
      EXPECT_EQ(state->init_calls, 0) << c.name;
      // The message names the both file first, followed by " and ".
      EXPECT_EQ(capture.CountContaining(DictPath(names[0]) + " and "), 1) << capture.AllText();
    }
  }
}

TEST_F(FakeStateLoadTest, TranslateWrapsTheStateAnswer) {
  FakeDictState* state;
  auto dict = Make(Spec("zh-Hant", "en", dict_dir_, cache_dir_), &state);
  // Writing after Make is fine because the constructor reads nothing.
  ASSERT_TRUE(fixtures::WriteTestDictionary(dict_dir_, "zh-Hant", "en", "25"));
  ASSERT_EQ(dict->Load(), 0);
  EXPECT_EQ(state->src_code, "zh");

  TranslateRequest request;
  request.set_text("text");
  request.set_split_sentences(true);
  TranslateResponse r = dict->Translate(request, false);
  EXPECT_EQ(r.status(), offline::service::TRANSLATED);
  // The fake echoes the codes it was given, which shows the spec's own codes reached it.
  EXPECT_EQ(r.translation(), "zh-Hant>en:text");  // the DictSpec's own codes, not normalised
  EXPECT_TRUE(state->last_split);
  EXPECT_FALSE(r.has_transliteration());
  EXPECT_FALSE(r.has_lexicon_items());
  EXPECT_EQ(r.execution_info().kind(), offline::service::NEURAL);
  EXPECT_FALSE(state->last_wanted_lexicon);

  request.set_want_transliteration(true);
  request.set_want_lexicon(true);
  r = dict->Translate(request, false);
  EXPECT_EQ(r.transliteration(), "translit");
  // A lexicon was requested, but the fake returned no pairs, so no items are set.
  EXPECT_FALSE(r.has_lexicon_items());  // no entries found

  state->transliteration = "ab-IDENTITY-cd";
  // Grouped, this gives "" first, then noun with the duplicate n1 kept twice, then verb with b1
  // before b0 in insertion order.
  state->lexicon = {{"verb", "b1"}, {"", "x"}, {"noun", "n1"}, {"verb", "b0"}, {"noun", "n1"}};
  r = dict->Translate(request, false);
  // The "-IDENTITY-" marker drops the whole transliteration.
  EXPECT_FALSE(r.has_transliteration());
  ASSERT_EQ(r.lexicon_items().items_size(), 3);
  EXPECT_EQ(r.lexicon_items().items(0).label(), "");
  EXPECT_EQ(r.lexicon_items().items(1).label(), "noun");
  EXPECT_EQ(r.lexicon_items().items(1).translations_size(), 2);
  EXPECT_EQ(r.lexicon_items().items(2).label(), "verb");
  EXPECT_EQ(r.lexicon_items().items(2).translations(0), "b1");
  EXPECT_EQ(r.lexicon_items().items(2).translations(1), "b0");

  state->transliteration = "";
  r = dict->Translate(request, false);
  // An empty transliteration is still set, unlike a marked one.
  EXPECT_TRUE(r.has_transliteration());
  EXPECT_EQ(r.transliteration(), "");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
