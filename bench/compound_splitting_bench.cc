// Decompounding throughput on the German compound-part model (every part of
// nlp/morphology/compound_splitting/testing/data with one count): words per
// second for compounds of two or three parts, for single parts, and for the
// whole component on a segment of two-part compounds, against one
// vocabulary look-up per word as the baseline.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/logging.h"
#include "benchmark/benchmark.h"
#include "nlp/components/component_utilities.h"
#include "nlp/morphology/compound_splitting/compound_splitter.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"
#include "nlp/preproc/internal/preproc_component_factory.h"

namespace {

constexpr int32_t kGerman = 5;

// Loaded on the first call and kept for the whole process; CHECK aborts the benchmark binary if
// the word list cannot be read, so every benchmark below depends on that file being present.
const std::vector<std::string>& Parts() {
  static const auto* const parts = [] {
    auto* words = new std::vector<std::string>;
    CHECK(nlp::fixtures::ReadWordList(
        LV_SOURCE_ROOT "/nlp/morphology/compound_splitting/testing/data/german_compound_parts.txt",
        words));
    return words;
  }();
  return *parts;
}

// Built once on first use from all of Parts() through one German vocabulary; every benchmark
// parses this same serialised string, so they all see an identical model.
const std::string& Model() {
  static const auto* const model = new std::string(
      nlp::fixtures::WriteCompoundModel({nlp::fixtures::MakeGermanVocabulary(Parts(), 1000)}));
  return *model;
}

// 1000 capitalised words of `parts_per_word` random parts (fixed seed).
std::vector<std::string> Words(int parts_per_word) {
  // The fixed seed makes each call with the same `parts_per_word` return the same 1000 words, so
  // BM_Split/2, BM_LookupBaseline and BM_DecompounderAnnotate run on identical input.
  std::mt19937 random(42);
  std::uniform_int_distribution<size_t> pick(0, Parts().size() - 1);
  std::vector<std::string> words;
  for (int i = 0; i < 1000; ++i) {
    std::string word;
    for (int k = 0; k < parts_per_word; ++k) word += Parts()[pick(random)];
    // Only an ASCII lower-case first byte is raised; a word whose first part starts with any other
    // byte is left as it is.
    if (word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    words.push_back(word);
  }
  return words;
}

void BM_Split(benchmark::State& state) {
  nlp::CompoundVocabularies vocabularies;
  // Parsing happens before the timed loop, so only Split is measured; a model that fails to parse
  // aborts through CHECK.
  CHECK(vocabularies.ParseFromString(Model()));
  const nlp::CompoundSplitter splitter(vocabularies);
  const std::vector<std::string> words = Words(static_cast<int>(state.range(0)));
  const bool attach = false;
  // Declared outside the loops and handed to every Split call, so the same vector is reused for
  // all 1000 words of each iteration.
  std::vector<std::string> parts;
  for (auto _ : state) {
    for (const std::string& word : words) {
      splitter.Split(word, kGerman, &attach, &parts);
      benchmark::DoNotOptimize(parts.data());
    }
  }
  // Each iteration handles all 1000 words, so the counter is iterations × 1000, turned into a
  // per-second rate by kIsRate; for example 50 iterations in 0.5 s give 100,000 words/s.
  state.counters["words/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * words.size()), benchmark::Counter::kIsRate);
}
// The argument is the number of parts per word: 1 times single parts, 2 and 3 time two- and
// three-part compounds.
BENCHMARK(BM_Split)->Arg(1)->Arg(2)->Arg(3);

// Baseline: one vocabulary look-up per word (lower-casing, hashing, search).
void BM_LookupBaseline(benchmark::State& state) {
  nlp::CompoundVocabularies vocabularies;
  CHECK(vocabularies.ParseFromString(Model()));
  const nlp::WordMapper mapper(nlp::WordMapper::kSpec);
  // Only the scorer's vocabulary() is used in the loop, so this measures a plain look-up of each
  // whole word without splitting it.
  const nlp::CompoundSplitterScorer scorer(vocabularies.vocabulary(0), &mapper);
  const std::vector<std::string> words = Words(2);
  uint32_t count = 0;
  for (auto _ : state) {
    for (const std::string& word : words) {
      benchmark::DoNotOptimize(scorer.vocabulary().Lookup(word, &count));
    }
  }
  state.counters["words/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * words.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LookupBaseline);

void BM_DecompounderAnnotate(benchmark::State& state) {
  nlp::PreprocComponentFactory factory;
  std::string spec = "PreprocDecompounder/decomp_src:model_spec";
  AppendRawOptionValue(Model(), &spec);
  nlp::PreprocComponent* component = factory.CreateComponent(spec);
  const std::vector<std::string> words = Words(2);
  const ExtendedPreprocOptions options(kGerman);
  for (auto _ : state) {
    // The segment and its 1000 tokens are rebuilt inside the timed loop, so their construction is
    // part of the measured time along with Annotate.
    std::vector<std::unique_ptr<PreprocSegment>> segments;
    auto segment = std::make_unique<PreprocSegment>(new nlp::Segment);
    for (const std::string& word : words) segment->AddToken(word);
    segments.push_back(std::move(segment));
    component->Annotate(options, &segments);
    benchmark::DoNotOptimize(segments[0]->segment());
  }
  state.counters["words/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * words.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecompounderAnnotate);

}  // namespace
