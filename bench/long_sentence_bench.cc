// One line without sentence punctuation, 16 KiB to 1 MiB long, through the
// translator on a built dictionary (scripts/bench_long_sentence.sh builds
// the English-to-Spanish one as the demo does, neural model and phrase
// table): time and peak resident memory per character, against the
// baseline of the same characters cut beforehand at blanks into requests
// of at most 24 characters, measured in the same iteration.
//
// Two lines: "letters" (the letter 'a' repeated: one word) and "words"
// ("we want nineteen houses " repeated). Each run is a forked child of this
// program that loads the dictionary, then translates; the counters are
//   ns_per_char, split_ns_per_char   translation time per character;
//   time_to_split                    their ratio (1.0: as fast as the
//                                    baseline);
//   peak_rss_bytes, split_peak_rss_bytes   the child's peak resident set;
//   peak_growth_per_char             what the translation added to the
//                                    peak over the loaded dictionary, per
//                                    character.
// By hand, set LV_BENCH_DICT_DIR (a directory with the dictionary's files,
// also used as the cache directory), LV_BENCH_SOURCE and LV_BENCH_TARGET.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/run_in_child.h"
#include "benchmark/benchmark.h"
#include "translate/native/translate_api.h"

namespace {

using translating::offline::service::DictSpec;
using translating::offline::service::TranslateRequest;
using translating::offline::service::Translator;

constexpr size_t kSplitChars = 24;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

double PeakResidentBytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// The line of `chars` characters: a repeated unit, cut to length.
std::string Line(const std::string& unit, size_t chars) {
  std::string line;
  line.reserve(chars + unit.size());
  while (line.size() < chars) line += unit;
  line.resize(chars);
  return line;
}

// The same characters in requests of at most kSplitChars characters, cut
// after a blank where one lies in reach (every character kept, in order).
std::vector<std::string> SplitBeforehand(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = std::min(line.size(), start + kSplitChars);
    const size_t blank = line.rfind(' ', end - 1);
    if (end < line.size() && blank != std::string::npos && blank >= start) end = blank + 1;
    parts.push_back(line.substr(start, end - start));
    start = end;
  }
  return parts;
}

struct ChildResult {
  bool ok = false;
  double seconds = 0;
  double peak_after_load = 0;
  double peak_rss = 0;
};

// Loads the dictionary and translates the requests in a forked child.
ChildResult TranslateInChild(const DictSpec& spec, const std::vector<std::string>& requests) {
  ChildResult result;
  const bool reported = bench::RunInChild(
      [&] {
        ChildResult r;
        Translator translator;
        if (translator.Load(spec) != 0) return r;
        r.peak_after_load = PeakResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        r.ok = true;
        TranslateRequest request;
        for (const std::string& text : requests) {
          request.set_text(text);
          if (translator.Translate(request).translation().empty()) r.ok = false;
        }
        r.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.peak_rss = PeakResidentBytes();
        return r;
      },
      &result);
  if (!reported) result.ok = false;
  return result;
}

void BM_OneLongLine(benchmark::State& state, const std::string& unit) {
  const std::string dir = Env("LV_BENCH_DICT_DIR");
  if (dir.empty() || Env("LV_BENCH_SOURCE").empty() || Env("LV_BENCH_TARGET").empty()) {
    return state.SkipWithError("set LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET");
  }
  DictSpec spec;
  spec.set_source_language(Env("LV_BENCH_SOURCE"));
  spec.set_target_language(Env("LV_BENCH_TARGET"));
  spec.set_version("25");
  spec.set_dictionary_dir(dir);
  spec.set_cache_dir(dir);
  const size_t chars = static_cast<size_t>(state.range(0));
  const std::string line = Line(unit, chars);
  const std::vector<std::string> split = SplitBeforehand(line);
  for (auto _ : state) {
    const ChildResult whole = TranslateInChild(spec, {line});
    const ChildResult parts = TranslateInChild(spec, split);
    if (!whole.ok || !parts.ok) return state.SkipWithError("load or translation failed");
    state.SetIterationTime(whole.seconds);
    const double n = static_cast<double>(chars);
    state.counters["ns_per_char"] = whole.seconds * 1e9 / n;
    state.counters["split_ns_per_char"] = parts.seconds * 1e9 / n;
    state.counters["time_to_split"] = whole.seconds / parts.seconds;
    state.counters["peak_rss_bytes"] = whole.peak_rss;
    state.counters["split_peak_rss_bytes"] = parts.peak_rss;
    state.counters["peak_growth_per_char"] = (whole.peak_rss - whole.peak_after_load) / n;
    state.counters["split_peak_growth_per_char"] = (parts.peak_rss - parts.peak_after_load) / n;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chars));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t kib : {16, 64, 256, 1024}) b->Arg(kib * 1024);
  b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

BENCHMARK_CAPTURE(BM_OneLongLine, letters, std::string("a"))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_OneLongLine, words, std::string("we want nineteen houses "))->Apply(Sizes);

}  // namespace
