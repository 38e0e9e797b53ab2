// A dictionary built by the dictionary builder, loaded and used through
// the translator with the library's own engines:
//   - its files' sizes, and the time to read and checksum them once (the
//     baseline of the load);
//   - the translator's load (what nativeInit runs) with the OCR cache
//     present, and the resident memory it adds;
//   - words per second translated on one thread over a file of sentences.
// scripts/bench_built_dictionary.sh builds the German-to-English dictionary
// and runs this program; by hand, set
//   LV_BENCH_DICT_DIR   the dictionary directory (the cache goes there too)
//   LV_BENCH_SOURCE, LV_BENCH_TARGET   language codes
//   LV_BENCH_SENTENCES  a file of sentences, one per line
#include <dirent.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "base/file/file_helpers.h"
#include "benchmark/benchmark.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/container_format.h"

namespace {

namespace md = translating::native_app::mergeddict;
using translating::offline::service::DictSpec;
using translating::offline::service::TranslateRequest;
using translating::offline::service::Translator;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Resident set size of this process in bytes, from /proc/self/statm.
double ResidentBytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<double>(resident) * 4096.0;
}

struct Fixture {
  bool ok = false;
  DictSpec spec;
  std::vector<std::string> files;  // dictionary files and the OCR cache
  double file_bytes = 0;
  std::vector<std::string> sentences;
  double words = 0;

  Fixture() {
    const std::string dir = Env("LV_BENCH_DICT_DIR");
    if (dir.empty() || Env("LV_BENCH_SOURCE").empty() || Env("LV_BENCH_TARGET").empty()) return;
    spec.set_source_language(Env("LV_BENCH_SOURCE"));
    spec.set_target_language(Env("LV_BENCH_TARGET"));
    spec.set_version("25");
    spec.set_dictionary_dir(dir);
    spec.set_cache_dir(dir);
    // The first load writes the OCR cache; it runs in a child so that this
    // process's first measured load starts from a clean heap.
    const pid_t child = fork();
    if (child == 0) {
      Translator first;
      _exit(first.Load(spec) == 0 ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      return;
    }
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind("merged_dict_", 0) != 0) continue;
        struct stat st;
        const std::string path = dir + "/" + name;
        if (stat(path.c_str(), &st) != 0) continue;
        files.push_back(path);
        file_bytes += static_cast<double>(st.st_size);
        std::printf("file %-48s %12lld bytes\n", name.c_str(),
                    static_cast<long long>(st.st_size));
      }
      closedir(d);
    }
    std::ifstream in(Env("LV_BENCH_SENTENCES"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      sentences.push_back(line);
      words += static_cast<double>(
          std::vector<std::string>(absl::StrSplit(line, ' ', absl::SkipEmpty())).size());
    }
    ok = !files.empty();
  }
};

Fixture& GetFixture() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

// The first load in the process: it also pays for what is built once per
// process (shared tables, the preprocessing registry) and for touching
// fresh pages, and gives the resident growth (freed pages may stay
// resident, so later loads would show none). Runs first.
void BM_FirstLoadTranslator(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.ok) return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET");
  static Translator* kept = new Translator;  // stays loaded: its pages stay counted
  for (auto _ : state) {
    const double rss_before = ResidentBytes();
    if (kept->Load(fixture.spec) != 0) return state.SkipWithError("load failed");
    const double rss_growth = ResidentBytes() - rss_before;
    state.counters["rss_after_load_bytes"] = rss_growth;
    state.counters["rss_per_file_byte"] = rss_growth / fixture.file_bytes;
  }
}
BENCHMARK(BM_FirstLoadTranslator)->Unit(benchmark::kMillisecond)->Iterations(1);

// Loads after the first (what each further nativeInit costs); the heap in
// use after each load against the files' size.
void BM_LoadTranslator(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.ok) return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET");
  double heap_growth = 0;
  for (auto _ : state) {
    const double heap_before = static_cast<double>(mallinfo2().uordblks);
    auto translator = std::make_unique<Translator>();
    if (translator->Load(fixture.spec) != 0) return state.SkipWithError("load failed");
    heap_growth = static_cast<double>(mallinfo2().uordblks) - heap_before;
    state.PauseTiming();
    translator.reset();
    state.ResumeTiming();
  }
  state.counters["heap_after_load_bytes"] = heap_growth;
  state.counters["heap_per_file_byte"] = heap_growth / fixture.file_bytes;
}
BENCHMARK(BM_LoadTranslator)->Unit(benchmark::kMillisecond);

void BM_ReadAndChecksumFiles(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.ok) return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET");
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const std::string& path : fixture.files) {
      std::vector<char> data;
      file::ReadFileToBuffer(path, &data);
      sum ^= md::WordSum(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["file_bytes"] = fixture.file_bytes;
}
BENCHMARK(BM_ReadAndChecksumFiles)->Unit(benchmark::kMillisecond);

// One request per sentence, all sentences per iteration; items are words.
void BM_TranslateSentences(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.ok || fixture.sentences.empty()) {
    return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET, "
                               "LV_BENCH_SENTENCES");
  }
  Translator translator;
  if (translator.Load(fixture.spec) != 0) return state.SkipWithError("load failed");
  TranslateRequest request;
  request.set_text(fixture.sentences.front());  // first use builds lazy state
  benchmark::DoNotOptimize(translator.Translate(request));
  for (auto _ : state) {
    for (const std::string& sentence : fixture.sentences) {
      request.set_text(sentence);
      benchmark::DoNotOptimize(translator.Translate(request));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fixture.words));
  state.counters["sentences"] = static_cast<double>(fixture.sentences.size());
}
BENCHMARK(BM_TranslateSentences)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
