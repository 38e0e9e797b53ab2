// Allocation-failure sweeps over the translation API with the library's own
// engines and writer-made dictionaries: for n = 1, 2, 3, ... the n-th
// allocation of a load or a translation fails (testing/failing_allocator.h)
// until the operation meets no failure. At every n the load answers code 2
// and the translation is stopped (the caller's text goes back unchanged)
// or, where the failure was absorbed, comes out as before; afterwards the
// same translator loads and translates exactly as before the sweep. The
// sanitizers report any double free, use after free or leak on the way.
//
// By default each operation is tried at its first 16 allocations and at up
// to LV_ALLOCATION_SWEEP_POINTS (default 48) points spread evenly over the
// rest; LV_ALLOCATION_SWEEP=full tries every n. Each sweep prints its
// figures.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "base/file/file_helpers.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "translate/native/testing/failing_allocator.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/testing/demo_dictionaries.h"
#include "gtest/gtest.h"

namespace translating::offline::service {
namespace {

namespace md = native_app::mergeddict;
namespace fa = testing_allocator;

const std::string kRoot = LV_SOURCE_ROOT;
const std::string kTestData = kRoot + "/tools/dict_builder/testdata";
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// LV_ALLOCATION_SWEEP_CASE names the one dictionary to sweep (all when
// unset).
bool Selected(const std::string &name) {
  const char *value = std::getenv("LV_ALLOCATION_SWEEP_CASE");
  return value == nullptr || *value == '\0' || name == value;
}

bool FullSweep() {
  const char *value = std::getenv("LV_ALLOCATION_SWEEP");
  return value != nullptr && std::string(value) == "full";
}

int64_t SamplePoints() {
  const char *value = std::getenv("LV_ALLOCATION_SWEEP_POINTS");
  const int64_t points = value != nullptr ? std::atoll(value) : 0;
  return points > 0 ? points : 48;
}

// The n to try for an operation of `total` allocations (the last one past
// the end, where nothing fails).
std::vector<int64_t> SweepPoints(int64_t total) {
  std::vector<int64_t> points;
  const int64_t head = FullSweep() ? total : std::min<int64_t>(16, total);
  for (int64_t n = 1; n <= head; ++n)
    points.push_back(n);
  const int64_t rest = total - head;
  const int64_t samples = std::min(rest, SamplePoints());
  for (int64_t k = 1; k <= samples; ++k)
    points.push_back(head + rest * k / samples);
  points.push_back(total + 1);
  return points;
}

// One operation of a sweep: probe(n) makes the n-th allocation of the
// operation fail (kNever: none), checks the outcome and the translator
// afterwards, and returns whether the failure was met.
using Probe = std::function<bool(int64_t n)>;

// Runs the sweep of `probe` and reports its figures.
void Sweep(const std::string &name, const Probe &probe) {
  ASSERT_FALSE(probe(kNever)) << name << ": the counting run met a failure";
  const int64_t total = fa::AllocationsSinceArmed();
  ASSERT_GT(total, 0) << name;
  const auto start = std::chrono::steady_clock::now();
  int64_t tried = 0, met = 0;
  std::vector<int64_t> points = SweepPoints(total);
  for (size_t k = 0; k < points.size(); ++k) {
    const int64_t n = points[k];
    SCOPED_TRACE(absl::StrCat(name, ", allocation ", n, " of ", total));
    ++tried;
    const bool fired = probe(n);
    if (fired)
      ++met;
    if (::testing::Test::HasFailure())
      return;
    // The operation may allocate more this time (a cache it filled, say):
    // the full sweep goes on until it completes without meeting a failure.
    if (fired && k + 1 == points.size())
      points.push_back(n + 1);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("%s: %lld allocations, %lld points tried (%lld failed), %.1f s\n",
              name.c_str(), static_cast<long long>(total),
              static_cast<long long>(tried), static_cast<long long>(met),
              seconds);
  ::testing::Test::RecordProperty(name + "_allocations",
                                  static_cast<int>(total));
}

bool RunCommand(const std::string &command) {
  return std::system(command.c_str()) == 0;
}

DictSpec Spec(const std::string &src, const std::string &trg,
              const std::string &dir, const std::string &cache) {
  DictSpec spec;
  spec.set_source_language(src);
  spec.set_target_language(trg);
  spec.set_version(kDictionaryVersion);
  spec.set_dictionary_dir(dir);
  spec.set_cache_dir(cache);
  return spec;
}

// A dictionary of the sweep: how to load it and a text it translates.
struct Case {
  std::string name;
  std::vector<DictSpec> specs; // one, or the two hops of a pivot pair
  std::string text;
};

int Load(Translator *translator, const Case &c) {
  return c.specs.size() == 1 ? translator->Load(c.specs[0])
                             : translator->LoadPivot(c.specs[0], c.specs[1]);
}

class AllocationFailureSweepTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/allocation_failure_sweep_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = new std::string(tmpl);
    const std::string cache = Sub("cache");
    std::string error;
    auto write = [&](const std::string &name,
                     const md::fixtures::StateDictionaryOptions &o) {
      return md::fixtures::WriteStateDictionary(Sub(name), o, &error);
    };
    ASSERT_TRUE(write("phrase", md::fixtures::PhraseDemoDictionary())) << error;
    ASSERT_TRUE(write("es_en", md::fixtures::SpanishEnglishDemoDictionary()))
        << error;
    ASSERT_TRUE(write("en_de", md::fixtures::EnglishGermanDemoDictionary()))
        << error;
    md::fixtures::StateDictionaryOptions neural;
    ASSERT_TRUE(md::fixtures::NeuralDemoDictionary(
        kRoot + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small", &neural,
        &error))
        << error;
    ASSERT_TRUE(write("neural", neural)) << error;

    // The builder's command line makes the others, as a user would.
    const std::string model = *dir_ + "/reordering.img";
    const std::string image = nlp_tovi::mobile::fixtures::WriteReorderingModel(
        nlp_tovi::mobile::fixtures::MarkerModel());
    ASSERT_TRUE(file::WriteFile(model, image.data(), image.size()));
    const std::string builder =
        absl::StrCat(BUILD_DICTIONARY_PATH, " --target=en");
    const std::string german = absl::StrCat(
        " --source=de --phrases=", kTestData,
        "/de_en_table.tsv --target-text=", kTestData, "/de_en_text.txt");
    ASSERT_TRUE(RunCommand(
        absl::StrCat(builder, german, " --compound-words=", kRoot,
                     "/nlp/morphology/compound_splitting/testing/data/"
                     "german_compound_parts.txt --output-dir=",
                     Sub("compound"), " > /dev/null")));
    ASSERT_TRUE(RunCommand(
        absl::StrCat(builder, german, " --reorder-model=", model,
                     " --output-dir=", Sub("reorder"), " > /dev/null")));
    ASSERT_TRUE(RunCommand(absl::StrCat(
        builder, " --source=ja --phrases=", kTestData,
        "/ja_en_table.tsv --target-text=", kTestData,
        "/ja_en_text.txt --output-dir=", Sub("ja"), " > /dev/null")));

    cases_ = new std::vector<Case>{
        {"phrase",
         {Spec("en", "es", Sub("phrase"), cache)},
         "The man reads a big book. Hello world!"},
        {"neural",
         {Spec("en", "es", Sub("neural"), cache)},
         "The books are blue. The table is cheap"},
        {"japanese",
         {Spec("ja", "en", Sub("ja"), cache)},
         "\xE7\xA7\x81\xE3\x81\xAF\xE5\xAD\xA6\xE7\x94\x9F\xE3\x81\xA7\xE3\x81"
         "\x99"}, // 私は学生です
        {"compound",
         {Spec("de", "en", Sub("compound"), cache)},
         "Das Großhaus ist groß."},
        {"reorder",
         {Spec("de", "en", Sub("reorder"), cache)},
         "das #haus ist groß"},
        {"pivot",
         {Spec("es", "en", Sub("es_en"), cache),
          Spec("en", "de", Sub("en_de"), cache)},
         "El hombre lee un libro. Hola mundo"},
    };
  }
  static void TearDownTestSuite() {
    (void)std::system(("rm -rf '" + *dir_ + "'").c_str());
    delete cases_;
    delete dir_;
  }
  static std::string Sub(const std::string &name) {
    const std::string path = *dir_ + "/" + name;
    mkdir(path.c_str(), 0700);
    return path;
  }

  // The translation of each case's text by a translator loaded without
  // failures.
  static std::string Baseline(const Case &c) {
    Translator translator;
    EXPECT_EQ(Load(&translator, c), 0) << c.name;
    const TextTranslation t = TranslateText(&translator, c.text);
    EXPECT_FALSE(t.stopped) << c.name;
    EXPECT_EQ(t.status, TRANSLATED) << c.name;
    EXPECT_NE(t.translation, "") << c.name;
    return t.translation;
  }

  // Left-over temporary files of the OCR cache.
  static std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto &entry :
         std::filesystem::directory_iterator(*dir_ + "/cache")) {
      const std::string name = entry.path().filename().string();
      if (absl::StrContains(name, ".tmp."))
        names.push_back(name);
    }
    return names;
  }

  static std::string *dir_;
  static std::vector<Case> *cases_;
};

std::string *AllocationFailureSweepTest::dir_ = nullptr;
std::vector<Case> *AllocationFailureSweepTest::cases_ = nullptr;

// Every kind of dictionary: a load that meets a failure answers 2 (or
// absorbs it) and keeps nothing; the same translator then loads and
// translates as before.
TEST_F(AllocationFailureSweepTest, LoadsAnswerTwoAndTheTranslatorRecovers) {
  for (const Case &c : *cases_) {
    if (!Selected(c.name))
      continue;
    const std::string baseline = Baseline(c);
    if (HasFailure())
      return;
    Sweep("load " + c.name, [&](int64_t n) {
      Translator translator;
      fa::FailNthAllocation(n);
      const int rc = Load(&translator, c);
      const bool fired = fa::Disarm();
      // A failure may also be absorbed (a log line's own allocation, say):
      // then the load succeeds and must translate as before.
      if (rc != 0) {
        EXPECT_TRUE(fired);
        EXPECT_EQ(rc, 2);
        EXPECT_EQ(TranslateText(&translator, c.text).status,
                  NO_DICTIONARY_LOADED);
        EXPECT_EQ(Load(&translator, c), 0);
      }
      const TextTranslation after = TranslateText(&translator, c.text);
      EXPECT_FALSE(after.stopped);
      EXPECT_EQ(after.translation, baseline);
      return fired;
    });
    if (HasFailure())
      return;
  }
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// One translation on every road: a translation that meets a failure is
// stopped (or absorbs it and comes out the same); the same translator then
// translates as before.
TEST_F(AllocationFailureSweepTest, TranslationsStopAndTheTranslatorRecovers) {
  for (const Case &c : *cases_) {
    if (!Selected(c.name))
      continue;
    const std::string baseline = Baseline(c);
    Translator translator;
    ASSERT_EQ(Load(&translator, c), 0) << c.name;
    Sweep("translate " + c.name, [&](int64_t n) {
      fa::FailNthAllocation(n);
      const TextTranslation during = TranslateText(&translator, c.text);
      const bool fired = fa::Disarm();
      if (!during.stopped) {
        EXPECT_EQ(during.status, TRANSLATED);
        EXPECT_EQ(during.translation, baseline);
      } else {
        EXPECT_TRUE(fired);
        EXPECT_EQ(during.translation, "");
      }
      const TextTranslation after = TranslateText(&translator, c.text);
      EXPECT_FALSE(after.stopped);
      EXPECT_EQ(after.translation, baseline);
      return fired;
    });
    if (HasFailure())
      return;
  }
}

} // namespace
} // namespace translating::offline::service
