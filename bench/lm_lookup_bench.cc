// Language-model look-ups on a builder-made model of about 300,000 n-grams
// (suffix map, peeled Bloomier filters). BM_LmSummary reports, in one run,
// the bits per stored n-gram against the fingerprint-plus-value bound, the
// look-up rates for present and absent n-grams and the measured
// false-positive rate; the other benchmarks time the two kinds of look-up.
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/logging.h"
#include "benchmark/benchmark.h"
#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "nlp/approx_map/testing/table_builder.h"

namespace {

// Built once by GetModel and only read after that; present and absent are the query sets, and the
// three doubles are the size and false-positive figures that BM_LmSummary reports.
struct Model {
  std::unique_ptr<nlp::fixtures::AlignedBuffer> buffer;  // the segment, 8-byte aligned
  std::unique_ptr<ApproxMapLM> lm;
  std::vector<std::vector<uint32_t>> present;  // stored trigrams
  // Each one shares its last two words with a stored bigram but is itself not stored, so any full
  // match on it counts toward fp_rate.
  std::vector<std::vector<uint32_t>> absent;   // trigrams whose suffix bigram is stored
  double bits_per_ngram = 0;
  double bound_bits = 0;
  double promised_trigram_rate = 0;
};

const Model& GetModel() {
  static const Model* model = [] {
    auto* m = new Model;
    std::mt19937_64 rng(7);
    const uint32_t kVocabulary = 60000;
    std::vector<nlp::fixtures::IdNgram> ngrams;
    std::uniform_real_distribution<float> cost(0.0f, 7.0f);
    // Unigrams take the ids 5 to 60,004; every later n-gram draws its words from this same range.
    for (uint32_t w = 5; w < 5 + kVocabulary; ++w) ngrams.push_back({{w}, cost(rng)});
    std::set<std::vector<uint32_t>> bigrams, trigrams;
    // The set drops duplicates, so the loop runs until 110,000 distinct bigrams exist.
    while (bigrams.size() < 110000) {
      bigrams.insert({5 + static_cast<uint32_t>(rng() % kVocabulary),
                      5 + static_cast<uint32_t>(rng() % kVocabulary)});
    }
    // Copied into a vector so that a bigram can be picked by a random index.
    const std::vector<std::vector<uint32_t>> bigram_list(bigrams.begin(), bigrams.end());
    for (const auto& b : bigram_list) ngrams.push_back({b, cost(rng)});
    while (trigrams.size() < 130000) {
      const auto& b = bigram_list[rng() % bigram_list.size()];
      // Each trigram is a random word in front of a stored bigram, so every stored trigram's
      // suffix bigram is stored too.
      trigrams.insert({5 + static_cast<uint32_t>(rng() % kVocabulary), b[0], b[1]});
    }
    for (const auto& t : trigrams) {
      ngrams.push_back({t, cost(rng)});
      m->present.push_back(t);
    }
    // Built the same way and kept only when it is not a stored trigram; the same absent trigram
    // may be drawn more than once.
    while (m->absent.size() < 100000) {
      const auto& b = bigram_list[rng() % bigram_list.size()];
      std::vector<uint32_t> t = {5 + static_cast<uint32_t>(rng() % kVocabulary), b[0], b[1]};
      if (!trigrams.count(t)) m->absent.push_back(t);
    }
    nlp::fixtures::LmBuildOptions options;
    options.map.tables.fingerprint_bits = 12;
    std::string segment;
    nlp::fixtures::LmBuildReport report;
    CHECK(nlp::fixtures::BuildFromIds(ngrams, options, &segment, &report));
    uint64_t stored = 0;
    double bound = 0;
    // Sums over orders 1 to max_order, where per_length is indexed by order minus one. With 12
    // fingerprint bits and 4 code bits, each key of that order adds 16 bits to the bound.
    for (int k = 1; k <= report.max_order; ++k) {
      const auto& stats = report.map.per_length[k - 1];
      stored += stats.keys;
      // Fingerprint bits plus the bits of the order's codes.
      bound += stats.keys * (options.map.tables.fingerprint_bits + stats.code_bits);
    }
    // Index 2 is order 3, the only order that the queries test.
    m->promised_trigram_rate = report.map.per_length[2].promised_false_positive_rate;
    // This is the whole segment's size in bits per stored key: for example, 600,000 bytes over
    // 300,000 keys gives 16 bits.
    m->bits_per_ngram = 8.0 * segment.size() / stored;
    m->bound_bits = bound / stored;
    m->buffer = std::make_unique<nlp::fixtures::AlignedBuffer>(segment);
    bool success = false;
    uint64_t consumed = 0;
    m->lm = std::make_unique<ApproxMapLM>(m->buffer->data(), m->buffer->size(), 8, &success,
                                          &consumed);
    // A model that fails to load aborts the benchmark binary rather than timing nothing.
    CHECK(success);
    return m;
  }();
  return *model;
}

// Times the look-ups with the steady clock and counts a look-up as a full match only when all
// three words are found; the loop's own overhead is part of the measured time.
double LookupsPerSecond(const Model& m, const std::vector<std::vector<uint32_t>>& queries,
                        int* full_matches) {
  int nfound = 0;
  float value = 0;
  *full_matches = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& q : queries) {
    m.lm->Lookup(q.data(), 3, &nfound, &value);
    *full_matches += nfound == 3;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return queries.size() / seconds;
}

void BM_LmSummary(benchmark::State& state) {
  const Model& m = GetModel();
  double present_rate = 0, absent_rate = 0;
  int present_hits = 0, absent_hits = 0;
  // Each iteration overwrites the rates and hit counts, so the counters show the last iteration's
  // values.
  for (auto _ : state) {
    present_rate = LookupsPerSecond(m, m.present, &present_hits);
    absent_rate = LookupsPerSecond(m, m.absent, &absent_hits);
  }
  state.counters["bits_per_ngram"] = m.bits_per_ngram;
  state.counters["bound_bits"] = m.bound_bits;
  // A value of 1.0 means the segment is exactly as large as the fingerprint-plus-code bound.
  state.counters["size_ratio"] = m.bits_per_ngram / m.bound_bits;
  state.counters["present_per_s"] = present_rate;
  state.counters["absent_per_s"] = absent_rate;
  // This is the share of stored trigrams that a look-up fully matches, and fp_rate below is the
  // same share for the absent set.
  state.counters["present_found"] = static_cast<double>(present_hits) / m.present.size();
  state.counters["fp_rate"] = static_cast<double>(absent_hits) / m.absent.size();
  state.counters["fp_promised"] = m.promised_trigram_rate;
}
BENCHMARK(BM_LmSummary)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LookupPresent(benchmark::State& state) {
  const Model& m = GetModel();
  size_t i = 0;
  int nfound;
  float value;
  for (auto _ : state) {
    // The modulo wraps the index, so the stored trigrams are queried in turn again and again.
    const auto& q = m.present[i++ % m.present.size()];
    benchmark::DoNotOptimize(m.lm->Lookup(q.data(), 3, &nfound, &value));
  }
}
BENCHMARK(BM_LookupPresent);

void BM_LookupAbsent(benchmark::State& state) {
  const Model& m = GetModel();
  size_t i = 0;
  int nfound;
  float value;
  for (auto _ : state) {
    // This runs through the absent set in the same cyclic order.
    const auto& q = m.absent[i++ % m.absent.size()];
    benchmark::DoNotOptimize(m.lm->Lookup(q.data(), 3, &nfound, &value));
  }
}
BENCHMARK(BM_LookupAbsent);

}  // namespace
