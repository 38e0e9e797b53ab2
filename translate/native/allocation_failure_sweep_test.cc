// Allocation-failure sweeps over the translation API with the library's own
// engines and writer-made dictionaries: for n = 1, 2, 3, ... the n-th
// allocation of a load or a translation fails (testing/failing_allocator.h)
// until the operation meets no failure. Each sweep runs once failing
// operator new and once failing the C allocation functions (ICU's, Eigen's
// and gemmlowp's blocks). At every n the load answers code 2 and the
// translation is stopped (the caller's text goes back unchanged) or, where
// the failure was absorbed, comes out as before; afterwards the same
// translator loads and translates exactly as before the sweep. The
// sanitizers report any double free, use after free or leak on the way.
//
// In this process every load starts from an empty cache directory, so the
// OCR cache is generated and written under the failure. First use is swept
// in children forked from a process of this program that has never loaded
// or translated (the FirstUseServer test): a load probe's child loads first
// (the cache already written), a translation probe's child translates
// first; then it loads and translates again, all under an alarm, so a hang
// fails the sweep, and its leaks are checked before it exits.
//
// By default each operation is tried at its first 16 allocations and at up
// to LV_ALLOCATION_SWEEP_POINTS (default 48) points spread evenly over the
// rest, first use (a fresh process each) at its first 2 and up to
// LV_ALLOCATION_SWEEP_FIRST_USE_POINTS (default 4) more;
// LV_ALLOCATION_SWEEP=full tries every n. Each sweep prints its figures;
// an operation that counts no allocation of the family fails it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/file/file_helpers.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "translate/native/testing/failing_allocator.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/testing/demo_dictionaries.h"
#include "gtest/gtest-spi.h"
#include "gtest/gtest.h"

extern char **environ;
// LeakSanitizer's check, when the program runs under it.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace translating::offline::service {
namespace {

namespace md = native_app::mergeddict;
namespace fa = testing_allocator;

const std::string kRoot = LV_SOURCE_ROOT;
const std::string kTestData = kRoot + "/tools/dict_builder/testdata";
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// A first-use child that has not finished its probe by then hangs.
constexpr unsigned kChildAlarmSeconds = 120;

// LV_ALLOCATION_SWEEP_CASE names the dictionaries to sweep, separated by
// commas (all when unset).
bool Selected(const std::string &name) {
  const char *value = std::getenv("LV_ALLOCATION_SWEEP_CASE");
  if (value == nullptr || *value == '\0')
    return true;
  for (absl::string_view selected : absl::StrSplit(value, ','))
    if (selected == name)
      return true;
  return false;
}

bool FullSweep() {
  const char *value = std::getenv("LV_ALLOCATION_SWEEP");
  return value != nullptr && std::string(value) == "full";
}

int64_t EnvCount(const char *name, int64_t fallback) {
  const char *value = std::getenv(name);
  const int64_t count = value != nullptr ? std::atoll(value) : 0;
  return count > 0 ? count : fallback;
}

// Which n a sweep tries: the first `head` and `samples` more spread evenly
// over the rest (every n in a full sweep).
struct Stride {
  int64_t head;
  int64_t samples;
};

Stride InProcessStride() {
  return {16, EnvCount("LV_ALLOCATION_SWEEP_POINTS", 48)};
}

Stride FirstUseStride() {
  return {2, EnvCount("LV_ALLOCATION_SWEEP_FIRST_USE_POINTS", 4)};
}

// The n to try for an operation of `total` allocations (the last one past
// the end, where nothing fails).
std::vector<int64_t> SweepPoints(int64_t total, Stride stride) {
  std::vector<int64_t> points;
  const int64_t head = FullSweep() ? total : std::min(stride.head, total);
  for (int64_t n = 1; n <= head; ++n)
    points.push_back(n);
  const int64_t rest = total - head;
  const int64_t samples = std::min(rest, stride.samples);
  for (int64_t k = 1; k <= samples; ++k)
    points.push_back(head + rest * k / samples);
  points.push_back(total + 1);
  return points;
}

const char *FamilyName(fa::Family family) {
  return family == fa::Family::kOperatorNew ? "new" : "malloc";
}

// What a probe saw: whether the failure was met, and how many allocations
// of the family the operation made (up to the failure).
struct Outcome {
  bool fired = false;
  int64_t allocations = 0;
};

// One operation of a sweep: probe(n) makes the n-th allocation of the
// operation fail (kNever: none), checks the outcome and the translator
// afterwards.
using Probe = std::function<Outcome(int64_t n)>;

// Runs the sweep of `probe` and reports its figures.
void Sweep(const std::string &name, Stride stride, const Probe &probe) {
  const Outcome counting = probe(kNever);
  ASSERT_FALSE(::testing::Test::HasFailure()) << name << ": the counting run";
  ASSERT_FALSE(counting.fired) << name << ": the counting run met a failure";
  const int64_t total = counting.allocations;
  // Every load and translation allocates in both families: a count of zero
  // means that the probe no longer reaches the test allocator.
  if (total == 0) {
    ADD_FAILURE() << name << ": counted no allocation of its family";
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  int64_t tried = 0, met = 0;
  std::vector<int64_t> points = SweepPoints(total, stride);
  for (size_t k = 0; k < points.size(); ++k) {
    const int64_t n = points[k];
    SCOPED_TRACE(absl::StrCat(name, ", allocation ", n, " of ", total));
    ++tried;
    const bool fired = probe(n).fired;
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
  std::fflush(stdout);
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

// A dictionary of the sweep: how to load it, a text it translates and its
// translation by a translator that met no failure.
struct Case {
  std::string name;
  std::vector<DictSpec> specs; // one, or the two hops of a pivot pair
  std::string text;
  std::string baseline;
};

// The dictionaries the suite writes under `dir`, with their OCR cache in
// `cache`.
std::vector<Case> Cases(const std::string &dir, const std::string &cache) {
  const auto sub = [&](const std::string &name) { return dir + "/" + name; };
  return {
      {"phrase",
       {Spec("en", "es", sub("phrase"), cache)},
       "The man reads a big book. Hello world!"},
      {"neural",
       {Spec("en", "es", sub("neural"), cache)},
       "The books are blue. The table is cheap"},
      {"japanese",
       {Spec("ja", "en", sub("ja"), cache)},
       "\xE7\xA7\x81\xE3\x81\xAF\xE5\xAD\xA6\xE7\x94\x9F\xE3\x81\xA7\xE3\x81"
       "\x99"}, // 私は学生です
      {"compound",
       {Spec("de", "en", sub("compound"), cache)},
       "Das Großhaus ist groß."},
      {"reorder",
       {Spec("de", "en", sub("reorder"), cache)},
       "Das #haus ist groß"}, // capitalised, so that ICU title-cases (malloc)
      {"pivot",
       {Spec("es", "en", sub("es_en"), cache),
        Spec("en", "de", sub("en_de"), cache)},
       "El hombre lee un libro. Hola mundo"},
  };
}

std::string BaselinePath(const std::string &dir, const std::string &name) {
  return dir + "/" + name + ".baseline";
}

int Load(Translator *translator, const Case &c) {
  return c.specs.size() == 1 ? translator->Load(c.specs[0])
                             : translator->LoadPivot(c.specs[0], c.specs[1]);
}

// Left-over temporary files of the OCR cache in `cache`.
std::vector<std::string> Leftovers(const std::string &cache) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(cache)) {
    const std::string name = entry.path().filename().string();
    if (absl::StrContains(name, ".tmp."))
      names.push_back(name);
  }
  return names;
}

// Loads `c` into a new translator with the n-th allocation of `family`
// failing: the load answers 2 (or absorbs the failure) and keeps nothing;
// the same translator then loads and translates as before.
Outcome ProbeLoad(const Case &c, fa::Family family, int64_t n) {
  Translator translator;
  fa::FailNthAllocation(n, family);
  const int rc = Load(&translator, c);
  Outcome outcome;
  outcome.fired = fa::Disarm();
  outcome.allocations = fa::AllocationsSinceArmed();
  // A failure may also be absorbed (a log line's own allocation, say):
  // then the load succeeds and must translate as before.
  if (rc != 0) {
    EXPECT_TRUE(outcome.fired);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(TranslateText(&translator, c.text).status, NO_DICTIONARY_LOADED);
    EXPECT_EQ(Load(&translator, c), 0);
  }
  const TextTranslation after = TranslateText(&translator, c.text);
  EXPECT_FALSE(after.stopped);
  EXPECT_EQ(after.translation, c.baseline);
  return outcome;
}

// Translates `c`'s text with the loaded `translator` and the n-th
// allocation of `family` failing: the translation is stopped (or absorbs
// the failure and comes out the same); the translator then translates as
// before.
Outcome ProbeTranslation(Translator *translator, const Case &c,
                         fa::Family family, int64_t n) {
  fa::FailNthAllocation(n, family);
  const TextTranslation during = TranslateText(translator, c.text);
  Outcome outcome;
  outcome.fired = fa::Disarm();
  outcome.allocations = fa::AllocationsSinceArmed();
  if (!during.stopped) {
    EXPECT_EQ(during.status, TRANSLATED);
    EXPECT_EQ(during.translation, c.baseline);
  } else {
    EXPECT_TRUE(outcome.fired);
    EXPECT_EQ(during.translation, "");
  }
  const TextTranslation after = TranslateText(translator, c.text);
  EXPECT_FALSE(after.stopped);
  EXPECT_EQ(after.translation, c.baseline);
  return outcome;
}

// The operation a first-use process probes, as its environment names it.
struct FirstUseSpec {
  std::string dir;
  std::string case_name;
  bool load = true; // else a translation
  fa::Family family = fa::Family::kOperatorNew;
  int result_fd = -1;
};

constexpr char kFirstUseVariable[] = "LV_ALLOCATION_SWEEP_FIRST_USE";

std::string FirstUseText(const FirstUseSpec &p) {
  return absl::StrCat(p.dir, "\t", p.case_name, "\t",
                      p.load ? "load" : "translate", "\t",
                      FamilyName(p.family), "\t", p.result_fd);
}

bool ParseFirstUse(const std::string &text, FirstUseSpec *p) {
  const std::vector<std::string> fields = absl::StrSplit(text, '\t');
  if (fields.size() != 5)
    return false;
  p->dir = fields[0];
  p->case_name = fields[1];
  p->load = fields[2] == "load";
  p->family =
      fields[3] == "new" ? fa::Family::kOperatorNew : fa::Family::kMalloc;
  return absl::SimpleAtoi(fields[4], &p->result_fd);
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool WriteAll(int fd, const std::string &text) {
  return write(fd, text.data(), text.size()) ==
         static_cast<ssize_t>(text.size());
}

// Reads up to and without the next '\n' (false at the end).
bool ReadLine(int fd, std::string *line) {
  line->clear();
  char c;
  for (;;) {
    const ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return !line->empty();
    if (c == '\n')
      return true;
    line->push_back(c);
  }
}

std::string ChildLogPath(const std::string &dir) { return dir + "/child.log"; }

// A process of this program that has never loaded or translated (it runs the
// FirstUseServer test) and forks, for each n it is sent, a child that probes
// the operation with the n-th allocation failing, then loads and translates
// again, under an alarm. Forking from it gives each probe a process in
// which nothing of the library has run yet, without starting the program
// anew each time.
class FirstUseServer {
public:
  explicit FirstUseServer(FirstUseSpec spec) : spec_(std::move(spec)) {
    int requests[2], results[2];
    if (pipe(requests) != 0 || pipe(results) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    FirstUseSpec sent = spec_;
    sent.result_fd = results[1];
    std::vector<std::string> env_strings;
    for (char **e = environ; *e != nullptr; ++e)
      if (!absl::StartsWith(*e, kFirstUseVariable))
        env_strings.push_back(*e);
    env_strings.push_back(
        absl::StrCat(kFirstUseVariable, "=", FirstUseText(sent)));
    std::vector<char *> env;
    for (std::string &s : env_strings)
      env.push_back(s.data());
    env.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=AllocationFailureSweep.FirstUseServer";
    char *argv[] = {program.data(), filter.data(), nullptr};
    const std::string log = spec_.dir + "/server.log";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], 0);
    posix_spawn_file_actions_addclose(&actions, requests[1]);
    posix_spawn_file_actions_addclose(&actions, results[0]);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr,
                                    argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(requests[0]);
    close(results[1]);
    requests_ = requests[1];
    results_ = results[0];
    if (spawned != 0) {
      pid_ = -1;
      ADD_FAILURE() << "posix_spawn: " << spawned;
    }
  }

  ~FirstUseServer() {
    close(requests_); // the server ends at the end of its input
    close(results_);
    int status = 0;
    if (pid_ > 0)
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
  }

  // Probes with the n-th allocation failing; a child that failed an
  // expectation, leaked, died or hung fails the test with its output.
  Outcome Probe(int64_t n) {
    Outcome outcome;
    std::string line;
    if (pid_ <= 0 || !WriteAll(requests_, absl::StrCat(n, "\n")) ||
        !ReadLine(results_, &line)) {
      ADD_FAILURE() << FirstUseText(spec_) << ": the first-use server ended:\n"
                    << ReadAll(spec_.dir + "/server.log");
      pid_ = -1;
      return outcome;
    }
    int status = 0, fired = 0;
    long long allocations = 0;
    if (std::sscanf(line.c_str(), "%d %d %lld", &status, &fired,
                    &allocations) != 3) {
      ADD_FAILURE() << "first-use server: " << line;
      return outcome;
    }
    const std::string what = FirstUseText(spec_);
    if (WIFSIGNALED(status)) {
      ADD_FAILURE() << what << ": the child "
                    << (WTERMSIG(status) == SIGALRM
                            ? absl::StrCat("hung (alarm after ",
                                           kChildAlarmSeconds, " s)")
                            : absl::StrCat("died of signal ",
                                           WTERMSIG(status)))
                    << "; its output:\n"
                    << ReadAll(ChildLogPath(spec_.dir));
    } else if (WEXITSTATUS(status) != 0 || fired < 0) {
      ADD_FAILURE() << what << ": the child exited " << WEXITSTATUS(status)
                    << (WEXITSTATUS(status) == kLeakExit ? " (leaks)" : "")
                    << "; its output:\n"
                    << ReadAll(ChildLogPath(spec_.dir));
    }
    outcome.fired = fired > 0;
    outcome.allocations = allocations;
    return outcome;
  }

  static constexpr int kLeakExit = 3;

private:
  FirstUseSpec spec_;
  pid_t pid_ = -1;
  int requests_ = -1;
  int results_ = -1;
};

class AllocationFailureSweepTest
    : public ::testing::TestWithParam<fa::Family> {
protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/allocation_failure_sweep_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = new std::string(tmpl);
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

    // The baselines also write the OCR cache the fresh processes read.
    cases_ = new std::vector<Case>(Cases(*dir_, Sub("cache")));
    for (Case &c : *cases_) {
      if (!Selected(c.name))
        continue;
      Translator translator;
      ASSERT_EQ(Load(&translator, c), 0) << c.name;
      const TextTranslation t = TranslateText(&translator, c.text);
      ASSERT_FALSE(t.stopped) << c.name;
      ASSERT_EQ(t.status, TRANSLATED) << c.name;
      ASSERT_NE(t.translation, "") << c.name;
      c.baseline = t.translation;
      const std::string path = BaselinePath(*dir_, c.name);
      ASSERT_TRUE(file::WriteFile(path, c.baseline.data(), c.baseline.size()));
    }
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

  static std::string *dir_;
  static std::vector<Case> *cases_;
};

std::string *AllocationFailureSweepTest::dir_ = nullptr;
std::vector<Case> *AllocationFailureSweepTest::cases_ = nullptr;

// Every kind of dictionary, each load from an empty cache directory.
TEST_P(AllocationFailureSweepTest, LoadsAnswerTwoAndTheTranslatorRecovers) {
  const std::string cache = *dir_ + "/empty_cache";
  for (const Case &shared : *cases_) {
    if (!Selected(shared.name))
      continue;
    Case c = shared;
    for (DictSpec &spec : c.specs)
      spec.set_cache_dir(cache);
    Sweep(absl::StrCat("load ", c.name, " (", FamilyName(GetParam()), ")"),
          InProcessStride(), [&](int64_t n) {
            std::filesystem::remove_all(cache);
            std::filesystem::create_directory(cache);
            const Outcome outcome = ProbeLoad(c, GetParam(), n);
            EXPECT_EQ(Leftovers(cache), std::vector<std::string>());
            return outcome;
          });
    if (HasFailure())
      return;
  }
}

// One translation on every road.
TEST_P(AllocationFailureSweepTest, TranslationsStopAndTheTranslatorRecovers) {
  for (const Case &c : *cases_) {
    if (!Selected(c.name))
      continue;
    Translator translator;
    ASSERT_EQ(Load(&translator, c), 0) << c.name;
    Sweep(absl::StrCat("translate ", c.name, " (", FamilyName(GetParam()),
                       ")"),
          InProcessStride(),
          [&](int64_t n) {
            return ProbeTranslation(&translator, c, GetParam(), n);
          });
    if (HasFailure())
      return;
  }
}

// The first load and the first translation of a process, each probed in a
// process that has never made one.
TEST_P(AllocationFailureSweepTest, FirstUseInAFreshProcess) {
  for (const Case &c : *cases_) {
    if (!Selected(c.name))
      continue;
    for (const bool load : {true, false}) {
      FirstUseSpec spec;
      spec.dir = *dir_;
      spec.case_name = c.name;
      spec.load = load;
      spec.family = GetParam();
      FirstUseServer server(spec);
      Sweep(absl::StrCat("first ", load ? "load " : "translation ", c.name,
                         " (", FamilyName(GetParam()), ")"),
            FirstUseStride(), [&](int64_t n) { return server.Probe(n); });
      if (HasFailure())
        return;
    }
  }
  EXPECT_EQ(Leftovers(*dir_ + "/cache"), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Families, AllocationFailureSweepTest,
                         ::testing::Values(fa::Family::kOperatorNew,
                                           fa::Family::kMalloc),
                         [](const ::testing::TestParamInfo<fa::Family> &info) {
                           return std::string(FamilyName(info.param));
                         });

// The sweep's guard: an operation that counts no allocation of its family
// fails the sweep instead of passing untried.
TEST(AllocationFailureSweep, AnOperationWithoutAllocationsFails) {
  const Probe idle = [](int64_t n) {
    fa::FailNthAllocation(n, fa::Family::kMalloc);
    Outcome outcome;
    outcome.fired = fa::Disarm();
    outcome.allocations = fa::AllocationsSinceArmed();
    return outcome;
  };
  EXPECT_NONFATAL_FAILURE(Sweep("idle (malloc)", InProcessStride(), idle),
                          "idle (malloc): counted no allocation of its family");
}

// The server of FirstUseInAFreshProcess (skipped when run on its own).
// Each child writes "fired allocations" to the server, which answers each
// n with "wait-status fired allocations" (-1 -1 when the child wrote
// nothing).
TEST(AllocationFailureSweep, FirstUseServer) {
  const char *text = std::getenv(kFirstUseVariable);
  if (text == nullptr)
    GTEST_SKIP() << "runs only as the server of the first-use sweep";
  FirstUseSpec spec;
  ASSERT_TRUE(ParseFirstUse(text, &spec)) << text;
  Case c;
  for (const Case &candidate : Cases(spec.dir, spec.dir + "/cache"))
    if (candidate.name == spec.case_name)
      c = candidate;
  ASSERT_EQ(c.name, spec.case_name);
  c.baseline = ReadAll(BaselinePath(spec.dir, c.name));
  for (std::string line; ReadLine(0, &line);) {
    int64_t n = 0;
    ASSERT_TRUE(absl::SimpleAtoi(line, &n)) << line;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(report[0]);
      const int log = open(ChildLogPath(spec.dir).c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(log, 1);
      dup2(log, 2);
      alarm(kChildAlarmSeconds);
      Outcome outcome;
      if (spec.load) {
        outcome = ProbeLoad(c, spec.family, n);
      } else {
        Translator translator;
        EXPECT_EQ(Load(&translator, c), 0);
        outcome = ProbeTranslation(&translator, c, spec.family, n);
      }
      WriteAll(report[1], absl::StrCat(outcome.fired ? 1 : 0, " ",
                                        outcome.allocations, "\n"));
      const bool leaked = __lsan_do_recoverable_leak_check != nullptr &&
                          __lsan_do_recoverable_leak_check() != 0;
      std::fflush(nullptr);
      _exit(::testing::Test::HasFailure()
                ? 1
                : leaked ? FirstUseServer::kLeakExit : 0);
    }
    close(report[1]);
    std::string result;
    if (!ReadLine(report[0], &result))
      result = "-1 -1";
    close(report[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WriteAll(spec.result_fd, absl::StrCat(status, " ", result,
                                                      "\n")));
  }
}

} // namespace
} // namespace translating::offline::service
