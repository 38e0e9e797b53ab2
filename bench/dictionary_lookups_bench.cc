// Phrase tables for 20-word sentences on a generated dictionary of 30,000
// source and 30,000 target words; times are microseconds per sentence.
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/phrase_table.h"
#include "translating/native_app/dictionary/testing/synthetic_dictionary.h"

namespace translating::native_app::mergeddict {
namespace {

const fixtures::SyntheticDictionary& Dictionary() {
  // Created on the first call and released from its unique_ptr, so the same generated dictionary
  // stays alive for every benchmark in the process.
  static const auto* dictionary = fixtures::BuildSyntheticDictionary(30000, 7).release();
  return *dictionary;
}

void BM_BuildPhraseTable(benchmark::State& state) {
  const fixtures::SyntheticDictionary& d = Dictionary();
  std::vector<std::vector<int32_t>> sentences;
  // Sentences are made once with seeds 0 to 63 before timing, and the loop cycles through them
  // with `i % 64`.
  for (uint32_t seed = 0; seed < 64; ++seed) sentences.push_back(d.Sentence(20, seed));
  size_t i = 0, phrases = 0;
  for (auto _ : state) {
    const PhraseTable table = BuildPhraseTable(d.dict, sentences[i++ % sentences.size()]);
    phrases += table.size();
    benchmark::DoNotOptimize(table);
  }
  // kAvgIterations divides the summed table sizes by the iteration count, giving the average
  // number of source phrases per sentence.
  state.counters["source_phrases"] =
      benchmark::Counter(static_cast<double>(phrases), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildPhraseTable)->Unit(benchmark::kMicrosecond);

void BM_LookupSourceTokens(benchmark::State& state) {
  const fixtures::SyntheticDictionary& d = Dictionary();
  std::vector<std::string> tokens;
  for (int32_t id : d.Sentence(20, 1)) {
    std::string word = d.source_words[id - 2];
    word[0] = static_cast<char>(word[0] - 'a' + 'A');  // found through the case flags
    tokens.push_back(word);
  }
  std::vector<std::string> internal;
  std::vector<int32_t> ids;
  // The `internal` and `ids` vectors are declared outside the loop and passed to every call, and
  // the 20 tokens are built once before timing.
  for (auto _ : state) {
    LookupSourceTokens(d.dict, tokens, &internal, &ids);
    benchmark::DoNotOptimize(ids);
  }
}
BENCHMARK(BM_LookupSourceTokens)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace translating::native_app::mergeddict
