#include "translating/native_app/dictionary/merged_dictionary.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/file/file_helpers.h"
#include "gtest/gtest.h"
#include "security/util/sha256.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/testing/container_writer.h"
#include "translating/native_app/dictionary/testing/test_dictionary.h"

namespace translating::native_app::mergeddict {
namespace {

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

std::vector<std::string> Paths(const MergedDictionary& dict) {
  std::vector<std::string> paths;
  for (const auto& f : dict.files()) paths.push_back(f->path);
  return paths;
}

TEST(LanguageCodesTest, NormalizeAndSets) {
  EXPECT_EQ(NormalizeLanguageCode("zh-Hant"), "zh");
  EXPECT_EQ(NormalizeLanguageCode("zh-Hans"), "zh");
  EXPECT_EQ(NormalizeLanguageCode("sr-Cyrl"), "sr");
  EXPECT_EQ(NormalizeLanguageCode("zh-TW"), "zh-TW");
  EXPECT_EQ(NormalizeLanguageCode("sr-Latn"), "sr-Latn");
  EXPECT_TRUE(IsInLanguageSetA("zh-Hant"));
  EXPECT_TRUE(IsInLanguageSetA("th"));
  EXPECT_FALSE(IsInLanguageSetA("-ja"));
  EXPECT_FALSE(IsInLanguageSetA("JA"));
  EXPECT_FALSE(IsInLanguageSetB("zh"));
  EXPECT_TRUE(IsInLanguageSetB("jw-x"));
  EXPECT_TRUE(IsChineseCode("zh-TW"));
  EXPECT_FALSE(IsChineseCode("zhx"));
  EXPECT_TRUE(IsTraditionalChineseCode("zh-Hant"));
  EXPECT_FALSE(IsTraditionalChineseCode("zh-TW"));
  EXPECT_EQ(JoinPath("", "a"), "/a");
  EXPECT_EQ(JoinPath("d/", "a"), "d//a");
}

TEST(MergedDictionaryTest, FileNames) {
  MergedDictionary es_en(Spec("es", "en", "/d", "/c"));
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
  EXPECT_FALSE(f[4]->BelongsToSource("en", "es", "es", "en"));
  EXPECT_TRUE(f[5]->BelongsToSource("en", "es", "es", "en"));

  MergedDictionary zh(Spec("zh-Hant", "en", "d", "c/"));
  EXPECT_EQ(Paths(zh)[1], "d/merged_dict_en_zh_25_from_zh.bin");
  EXPECT_EQ(Paths(zh)[5], "c//merged_dict_en_zh_25_ocrfrom_zh.bin");
  MergedDictionary tw(Spec("zh-TW", "en", "d", "c"));
  EXPECT_EQ(Paths(tw)[1], "d/merged_dict_en_zh-TW_25_from_zh-TW.bin");
}

TEST(MergedDictionaryTest, ChecksumsByBareFileName) {
  DictSpec spec = Spec("es", "en", "/d", "/c");
  (*spec.mutable_file_checksum_map())["merged_dict_en_es_25_update.bin"] = "ab";
  (*spec.mutable_file_checksum_map())["/d/merged_dict_en_es_25_both.bin"] = "cd";
  MergedDictionary dict(spec);
  EXPECT_EQ(dict.files()[3]->expected_sha256, "ab");
  EXPECT_EQ(dict.files()[0]->expected_sha256, "");
}

TEST(MergedDictionaryTest, SpecEquality) {
  DictSpec a = Spec("es", "en", "/d", "/c");
  DictSpec b = a;
  b.set_nmt_rr("/rules");
  (*b.mutable_file_checksum_map())["x"] = "y";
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
  EXPECT_EQ(Load(spec), 1);
  ASSERT_TRUE(testing::WriteTestDictionary(dict_dir_, "es", "en", "25"));
  file::RemoveFile(DictPath("merged_dict_en_es_25_update.bin"));
  EXPECT_EQ(Load(spec), 1);
  // A directory in place of a required file is not a file.
  ASSERT_EQ(mkdir(DictPath("merged_dict_en_es_25_update.bin").c_str(), 0700), 0);
  EXPECT_EQ(Load(spec), 1);
}

TEST_F(MergedDictionaryLoadTest, EmptyDigestFailingOrInvalidGiveTwo) {
  ASSERT_TRUE(testing::WriteTestDictionary(dict_dir_, "es", "en", "25"));
  const std::string update = DictPath("merged_dict_en_es_25_update.bin");
  std::vector<char> good;
  ASSERT_TRUE(file::ReadFileToBuffer(update, &good));
  const std::string good_bytes(good.begin(), good.end());

  DictSpec spec = Spec("es", "en", dict_dir_, cache_dir_);
  Write(update, "");
  EXPECT_EQ(Load(spec), 2);
  Write(update, "not a container at all, but long enough to be looked at as one....");
  EXPECT_EQ(Load(spec), 2);

  Write(update, good_bytes);
  const std::string digest = security::Sha256Hex(good_bytes);
  std::string upper = digest;
  for (char& c : upper) c = toupper(c);
  (*spec.mutable_file_checksum_map())["merged_dict_en_es_25_update.bin"] = upper;
  EXPECT_EQ(Load(spec), 2);

  // With the right digest every file passes its checks and validates; the
  // state cannot be built from the segments yet, which is also code 2.
  (*spec.mutable_file_checksum_map())["merged_dict_en_es_25_update.bin"] = digest;
  MergedDictionary dict(spec);
  EXPECT_EQ(dict.Load(), 2);
  EXPECT_EQ(dict.state().files().size(), 3u);
  EXPECT_EQ(dict.state().segments().size(), 7u);
}

TEST_F(MergedDictionaryLoadTest, FailedLoadDeletesCacheFilesOfBothSides) {
  ASSERT_TRUE(testing::WriteTestDictionary(dict_dir_, "es", "en", "25"));
  const std::string own = CachePath("merged_dict_en_es_25_ocrfrom_es.bin");
  const std::string other = CachePath("merged_dict_en_es_25_ocrfrom_en.bin");
  Write(own, "stale");
  Write(other, "stale");
  MergedDictionary dict(Spec("es", "en", dict_dir_, cache_dir_));
  EXPECT_EQ(dict.Load(), 2);
  EXPECT_FALSE(file::FileExists(own, nullptr));
  EXPECT_FALSE(file::FileExists(other, nullptr));
  // The retry read the dictionary files again and validated them.
  EXPECT_EQ(dict.state().segments().size(), 7u);
}

TEST_F(MergedDictionaryLoadTest, UnloadedDictionaryAnswersStatusFive) {
  MergedDictionary dict(Spec("es", "en", dict_dir_, cache_dir_));
  TranslateRequest request;
  request.set_text("hola");
  const TranslateResponse response = dict.Translate(request, false);
  EXPECT_EQ(response.status(), offline::service::NO_DICTIONARY_LOADED);
  EXPECT_EQ(response.SerializeAsString(), std::string("\x20\x05", 2));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
