// Translators over writer-made dictionaries with the real dictionary state
// (stand-in engines registered): loading with the OCR cache, pivoting,
// failure codes and concurrent use.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/file/file_helpers.h"
#include "gtest/gtest.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/testing/fake_engines.h"
#include "translating/native_app/dictionary/testing/state_dictionary.h"

namespace translating::offline::service {
namespace {

namespace md = native_app::mergeddict;

class TranslateStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    md::RegisterTranslationEngines(md::fixtures::FakeEngines());
    // mkdtemp overwrites the six X's in place, so tmpl holds the created path afterwards. A null
    // result means failure, and the ASSERT ends SetUp.
    char tmpl[] = "/tmp/translate_state_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    cache_ = dir_ + "/cache";
    // The cache directory is made with mode 0700 so loads can write their OCR cache there;
    // FailureCodes points a spec elsewhere to see a load fail on the cache.
    ASSERT_EQ(mkdir(cache_.c_str(), 0700), 0);
  }
  // Removes the whole tree, including any caches the loads wrote; the result is discarded so a
  // failed cleanup does not fail the test.
  void TearDown() override { (void)system(("rm -rf " + dir_).c_str()); }

  // Writes the three files of one fixture build. Names use the pair in sorted order, the source
  // code and version "25", so writing the same pair again replaces the earlier files; e.g. src
  // "es", trg "en" gives lower "en", higher "es", source "es".
  void WriteDictionary(const md::fixtures::StateDictionaryOptions& options) {
    const md::fixtures::StateDictionary dict = md::fixtures::BuildStateDictionary(options);
    const std::string lower = std::min(options.src, options.trg);
    const std::string higher = std::max(options.src, options.trg);
    // kinds[i] and files[i] are paired by index, one file per kind.
    const int kinds[] = {md::kBothFile, md::kFromSourceFile, md::kUpdateFile};
    const std::string files[] = {dict.both, dict.from, dict.update};
    for (int i = 0; i < 3; ++i) {
      const std::string path =
          md::JoinPath(dir_, md::DictFileName(kinds[i], lower, higher, options.src, "25"));
      ASSERT_TRUE(file::WriteFile(path, files[i].data(), files[i].size()));
    }
  }
  // The version "25" matches the one WriteDictionary puts in the file names, so a load finds those
  // files.
  DictSpec Spec(const std::string& src, const std::string& trg) const {
    DictSpec spec;
    spec.set_source_language(src);
    spec.set_target_language(trg);
    spec.set_version("25");
    spec.set_dictionary_dir(dir_);
    spec.set_cache_dir(cache_);
    return spec;
  }
  std::string CachePath(const std::string& lower, const std::string& higher,
                        const std::string& code) const {
    // Picks the cache kind by whether code is the lower of the pair; e.g. ("en", "es", "en") gives
    // kOcrCacheLowerFile.
    const int kind = code == lower ? md::kOcrCacheLowerFile : md::kOcrCacheHigherFile;
    return md::JoinPath(cache_, md::DictFileName(kind, lower, higher, code, "25"));
  }
  // Sends only the text and returns just the translation field of the reply.
  static std::string Text(Translator& translator, const std::string& text) {
    TranslateRequest request;
    request.set_text(text);
    return translator.Translate(request).translation();
  }

  std::string dir_;
  std::string cache_;
};

TEST_F(TranslateStateTest, LoadsWithTheOcrCacheAndTranslates) {
  WriteDictionary(md::fixtures::StateDictionaryOptions());
  // The cache file for English in the en/es pair, which the first en→es load below must create.
  const std::string cache = CachePath("en", "es", "en");
  {
    Translator translator;
    ASSERT_EQ(translator.Load(Spec("en", "es")), 0);
    EXPECT_EQ(Text(translator, "hello world"), "hola mundo");
  }
  // Generated on the first load, reused on the second.
  std::vector<char> first;
  ASSERT_TRUE(file::ReadFileToBuffer(cache, &first));
  struct stat before;
  ASSERT_EQ(stat(cache.c_str(), &before), 0);
  {
    Translator translator;
    ASSERT_EQ(translator.Load(Spec("en", "es")), 0);
    struct stat after;
    ASSERT_EQ(stat(cache.c_str(), &after), 0);
    // An unchanged inode shows the second load did not replace the file with a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  // A stale cache (another dictionary's words) is rebuilt.
  md::fixtures::StateDictionaryOptions other;
  // Different words, so the cache left by the first dictionary no longer fits the files.
  other.translations = {{"one", "uno"}, {"two", "dos"}};
  WriteDictionary(other);
  {
    Translator translator;
    ASSERT_EQ(translator.Load(Spec("en", "es")), 0);
    EXPECT_EQ(Text(translator, "one two"), "uno dos");
  }
  std::vector<char> rebuilt;
  ASSERT_TRUE(file::ReadFileToBuffer(cache, &rebuilt));
  // The rebuilt cache must differ in content from the first one.
  EXPECT_NE(rebuilt, first);
}

TEST_F(TranslateStateTest, FailureCodes) {
  Translator missing;
  // Nothing has been written yet, so this load has no dictionary files to find.
  EXPECT_EQ(missing.Load(Spec("en", "es")), 1);
  WriteDictionary(md::fixtures::StateDictionaryOptions());
  // Corrupt "from" file: the state cannot be built.
  const std::string from = md::JoinPath(dir_, md::DictFileName(md::kFromSourceFile, "en", "es", "en", "25"));
  // Writes the literal's 56 characters, without its terminating NUL, over the otherwise valid
  // "from" file.
  ASSERT_TRUE(file::WriteFile(from, "garbage garbage garbage garbage garbage garbage garbage!", 56));
  Translator corrupt;
  EXPECT_EQ(corrupt.Load(Spec("en", "es")), 2);
  // One source word list: the OCR cache cannot be built, a bad dictionary.
  md::fixtures::StateDictionaryOptions one_list;
  one_list.one_source_list = true;
  WriteDictionary(one_list);
  Translator no_index;
  EXPECT_EQ(no_index.Load(Spec("en", "es")), 2);
  // A good dictionary again, so only the cache directory differs in the next load.
  WriteDictionary(md::fixtures::StateDictionaryOptions());
  DictSpec unwritable = Spec("en", "es");
  unwritable.set_cache_dir(dir_ + "/no/such/dir");
  Translator no_cache;
  // The cache directory does not exist, so the loader cannot write the OCR cache.
  EXPECT_EQ(no_cache.Load(unwritable), 6);
}

// Source words far longer than any language has: the OCR index of words up
// to 8 M characters would need gigabytes of prefix table. The loader
// refuses it from the lists' longest word before allocating (a bad
// dictionary), instead of throwing out of memory or spending minutes.
TEST_F(TranslateStateTest, WordsTooLongForTheOcrIndexGiveTwo) {
  // Two lengths: 100000 and 8 << 20 = 8388608 characters.
  for (const size_t length : {size_t{100000}, size_t{8} << 20}) {
    md::fixtures::StateDictionaryOptions options;
    options.translations = {{"hello", "hola"}, {std::string(length, 'a'), "largo"}};
    WriteDictionary(options);
    Translator translator;
    EXPECT_EQ(translator.Load(Spec("en", "es")), 2) << length;
    // A refused load leaves the translator unloaded.
    EXPECT_FALSE(translator.loaded());
    bool is_dir = false;
    // The refusal comes before any cache file is written.
    EXPECT_FALSE(file::FileExists(CachePath("en", "es", "en"), &is_dir));
  }
}

TEST_F(TranslateStateTest, PivotsThroughEnglish) {
  md::fixtures::StateDictionaryOptions es_en;
  es_en.src = "es";
  es_en.trg = "en";
  es_en.translations = {{"hola", "hello"}, {"mundo", "world"}};
  WriteDictionary(es_en);
  md::fixtures::StateDictionaryOptions en_de;
  en_de.src = "en";
  en_de.trg = "de";
  en_de.translations = {{"hello", "hallo"}, {"world", "welt"}};
  WriteDictionary(en_de);
  Translator translator;
  // Chains es→en and en→de: "hola mundo" becomes "hello world", then "hallo welt".
  ASSERT_EQ(translator.LoadPivot(Spec("es", "en"), Spec("en", "de")), 0);
  EXPECT_EQ(Text(translator, "hola mundo"), "hallo welt");
}

TEST_F(TranslateStateTest, ConcurrentUseGivesTheSameOutputs) {
  WriteDictionary(md::fixtures::StateDictionaryOptions());
  const std::vector<std::string> inputs = {"hello world", "good morning", "the cat", "hello"};
  Translator reference;
  ASSERT_EQ(reference.Load(Spec("en", "es")), 0);
  std::vector<std::string> expected;
  for (const std::string& in : inputs) expected.push_back(Text(reference, in));
  // Without the cache, the eight loads below all find it missing at once and race to build it.
  ASSERT_TRUE(file::RemoveFile(CachePath("en", "es", "en")));

  // Eight translators loaded at once over one cache directory.
  std::vector<std::unique_ptr<Translator>> translators(8);
  // -1 marks a thread that never stored its code.
  std::vector<int> codes(8, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Each thread writes only its own slot t, so the shared vectors need no lock; t is captured by
    // value, the rest by reference.
    threads.emplace_back([&, t] {
      translators[t] = std::make_unique<Translator>();
      codes[t] = translators[t]->Load(Spec("en", "es"));
    });
  }
  for (std::thread& th : threads) th.join();
  threads.clear();
  for (int t = 0; t < 8; ++t) ASSERT_EQ(codes[t], 0) << t;

  // One translator used from eight threads.
  std::vector<std::vector<std::string>> outputs(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        // Each thread pushes 5 rounds × 4 inputs = 20 outputs into its own vector.
        for (const std::string& in : inputs) outputs[t].push_back(Text(reference, in));
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    for (size_t k = 0; k < outputs[t].size(); ++k) {
      // k % 4 maps an output back to its input; e.g. k = 5 checks against expected[1], the
      // translation of "good morning".
      EXPECT_EQ(outputs[t][k], expected[k % inputs.size()]);
    }
    // Each translator loaded during the race must answer like the reference.
    EXPECT_EQ(Text(*translators[t], "hello world"), expected[0]);
  }
}

}  // namespace
}  // namespace translating::offline::service
