// A dictionary built by the dictionary builder, loaded and used through
// the translator with the library's own engines:
//   - its files' sizes, and the time to read and checksum them once (the
//     baseline of the load);
//   - the translator's load (what nativeInit runs) with the OCR cache
//     present, and the resident memory it adds;
//   - the part of the load that compares the files' build ids;
//   - words per second translated on one thread over a file of sentences,
//     and 2,000 of its words as one sentence against 100 sentences of 20.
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

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "base/file/file_helpers.h"
#include "bench/run_in_child.h"
#include "benchmark/benchmark.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/build_id.h"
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

// Heap bytes in use: chunks in the arenas plus the large blocks glibc maps
// on their own (hblkhd), where file-sized buffers go.
double HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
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

// What a step costs as the first of its kind in a fresh process: it runs
// in a forked child of this benchmark (which has loaded nothing), so it
// pays for touching fresh pages and, for a load, for what is built once
// per process (shared tables, the preprocessing registry). Also gives the
// resident growth the step leaves behind.
struct ChildResult {
  bool ok = false;
  double seconds = 0;
  double rss_growth = 0;
};

template <typename Step>
ChildResult RunInChild(Step step) {
  ChildResult result;
  const bool reported = bench::RunInChild(
      [&step] {
        ChildResult r;
        const double rss_before = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        r.ok = step();
        r.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.rss_growth = ResidentBytes() - rss_before;
        return r;
      },
      &result);
  if (!reported) result.ok = false;
  return result;
}

bool ReadAndChecksum(const std::vector<std::string>& files) {
  uint32_t sum = 0;
  for (const std::string& path : files) {
    std::vector<char> data;
    if (!file::ReadFileToBuffer(path, &data)) return false;
    sum ^= md::WordSum(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  }
  benchmark::DoNotOptimize(sum);
  return true;
}

void BM_FirstLoadInProcess(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.ok) return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET");
  for (auto _ : state) {
    const ChildResult r = RunInChild([&] {
      static Translator* translator = new Translator;  // kept: its pages stay counted
      return translator->Load(fixture.spec) == 0;
    });
    if (!r.ok) return state.SkipWithError("load failed");
    state.SetIterationTime(r.seconds);
    state.counters["rss_after_load_bytes"] = r.rss_growth;
    state.counters["rss_per_file_byte"] = r.rss_growth / fixture.file_bytes;
  }
}
BENCHMARK(BM_FirstLoadInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FirstReadAndChecksumInProcess(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.ok) return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET");
  for (auto _ : state) {
    const ChildResult r = RunInChild([&] { return ReadAndChecksum(fixture.files); });
    if (!r.ok) return state.SkipWithError("read failed");
    state.SetIterationTime(r.seconds);
  }
}
BENCHMARK(BM_FirstReadAndChecksumInProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// Loads after the first in this process, the translator freed between
// them outside the timing; the heap in use after each load against the
// files' size.
void BM_LoadTranslator(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.ok) return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET");
  double heap_growth = 0;
  for (auto _ : state) {
    const double heap_before = HeapBytesInUse();
    auto translator = std::make_unique<Translator>();
    if (translator->Load(fixture.spec) != 0) return state.SkipWithError("load failed");
    heap_growth = HeapBytesInUse() - heap_before;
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
  for (auto _ : state) ReadAndChecksum(fixture.files);
  state.counters["file_bytes"] = fixture.file_bytes;
}
BENCHMARK(BM_ReadAndChecksumFiles)->Unit(benchmark::kMillisecond);

// What the load adds to refuse files of different builds: the comparison
// of the dictionary files' build ids, over files already read.
void BM_CompareBuildIds(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.ok) return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET");
  std::vector<std::vector<char>> data;
  std::vector<md::DictBuffer> buffers;
  for (const std::string& path : fixture.files) {
    if (absl::StrContains(path, "_ocrfrom_")) continue;
    data.emplace_back();
    if (!file::ReadFileToBuffer(path, &data.back())) return state.SkipWithError("read failed");
  }
  for (const std::vector<char>& d : data) {
    buffers.push_back({reinterpret_cast<const uint8_t*>(d.data()), static_cast<uint32_t>(d.size())});
  }
  for (auto _ : state) benchmark::DoNotOptimize(md::FindMixedBuilds(buffers));
  int ids = 0;
  for (const md::DictBuffer& b : buffers) ids += md::ReadBuildId(b).kind == md::FileBuildId::kId;
  state.counters["files_with_id"] = ids;
}
BENCHMARK(BM_CompareBuildIds)->Unit(benchmark::kMicrosecond);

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

// The words of a token with the sentence punctuation around it stripped
// (ASCII punctuation and the quotation marks and dashes German text uses).
std::string StripPunctuation(absl::string_view token) {
  static const char* const kMarks[] = {"\u201E", "\u201C", "\u201D", "\u201A", "\u2018",
                                       "\u2019", "\u00AB", "\u00BB", "\u2013", "\u2014"};
  bool changed = true;
  while (changed && !token.empty()) {
    changed = false;
    if (std::ispunct(static_cast<unsigned char>(token.front()))) {
      token.remove_prefix(1);
      changed = true;
    } else if (std::ispunct(static_cast<unsigned char>(token.back()))) {
      token.remove_suffix(1);
      changed = true;
    }
    for (absl::string_view mark : kMarks) {
      if (absl::ConsumePrefix(&token, mark) || absl::ConsumeSuffix(&token, mark)) changed = true;
    }
  }
  return std::string(token);
}

// 2,000 words of the sentences file, punctuation stripped, translated as
// one sentence (what a pasted list or table becomes) against the same
// words as 100 sentences of 20, both timed in every iteration; the ratio
// of their words per second is joined_to_split (1.0: sentence length
// costs nothing per word).
void BM_TranslateJoinedAgainstSplit(benchmark::State& state) {
  constexpr size_t kWords = 2000;
  constexpr size_t kPerSentence = 20;
  Fixture& fixture = GetFixture();
  if (!fixture.ok || fixture.sentences.empty()) {
    return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET, "
                               "LV_BENCH_SENTENCES");
  }
  std::vector<std::string> words;
  for (const std::string& sentence : fixture.sentences) {
    for (absl::string_view token : absl::StrSplit(sentence, ' ', absl::SkipEmpty())) {
      std::string word = StripPunctuation(token);
      if (!word.empty() && words.size() < kWords) words.push_back(std::move(word));
    }
  }
  if (words.size() < kWords) return state.SkipWithError("fewer than 2,000 words in the sentences");
  const std::string joined = absl::StrJoin(words, " ");
  std::vector<std::string> split;
  for (size_t i = 0; i < kWords; i += kPerSentence) {
    split.push_back(absl::StrJoin(words.begin() + i, words.begin() + i + kPerSentence, " "));
  }
  Translator translator;
  if (translator.Load(fixture.spec) != 0) return state.SkipWithError("load failed");
  TranslateRequest request;
  request.set_text(split.front());  // first use builds lazy state
  benchmark::DoNotOptimize(translator.Translate(request));
  double split_seconds = 0;
  double joined_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (const std::string& sentence : split) {
      request.set_text(sentence);
      benchmark::DoNotOptimize(translator.Translate(request));
    }
    const auto middle = std::chrono::steady_clock::now();
    request.set_text(joined);
    benchmark::DoNotOptimize(translator.Translate(request));
    const auto end = std::chrono::steady_clock::now();
    split_seconds += std::chrono::duration<double>(middle - start).count();
    joined_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["split_words_per_s"] = kWords * runs / split_seconds;
  state.counters["joined_words_per_s"] = kWords * runs / joined_seconds;
  state.counters["joined_to_split"] = split_seconds / joined_seconds;
}
BENCHMARK(BM_TranslateJoinedAgainstSplit)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
