// Greedy decoding on one thread: milliseconds per sentence at batch 1 and
// sentences per second at batch 16, on the trained English-to-Spanish model
// (N = 64, its held-out sentences) and on a fixed-seed random model with
// N = 256, S = V = 8000 (ten-piece sentences, factor 2.0, so up to 21 output
// pieces each). Batch 1 is the baseline of batch 16: report the ratio of
// their sentences per second. The "/portable" runs force gemmlowp's portable
// kernel for the 8-bit products: the baseline of the build's own kernel
// (named in each run's label), which must be faster; the runs on the build's
// kernel fail when it is the portable one.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "benchmark/benchmark.h"
#include "bench/nmt_kernel_choice.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_greedy_decoder_eigen.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/decoder_fixture.h"

namespace {

using morva_nmt::DecodeOuts;
using morva_nmt::OfflineGreedyDecoderEigen;

struct Setup {
  std::unique_ptr<morva_nmt::fixtures::DecoderFixture> fixture;
  std::unique_ptr<OfflineGreedyDecoderEigen> decoder;
  std::vector<std::vector<std::string>> sentences;  // prepared words
};

const Setup& Trained() {
  static const Setup* setup = [] {
    auto* s = new Setup;
    const std::string dir =
        std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small";
    s->fixture = morva_nmt::fixtures::LoadModelDir(dir);
    if (s->fixture == nullptr) return s;
    s->decoder = std::make_unique<OfflineGreedyDecoderEigen>(s->fixture->spec);
    std::ifstream in(dir + "/heldout.tsv");
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> fields = absl::StrSplit(line, '\t');
      if (fields.size() > 1) s->sentences.push_back(morva_nmt::PrepareSourceWords(fields[1]));
    }
    return s;
  }();
  return *setup;
}

const Setup& Random256() {
  static const Setup* setup = [] {
    constexpr int kNodes = 256, kVocab = 8000;
    auto* s = new Setup;
    s->fixture = morva_nmt::fixtures::MakeDecoderFixture(
        morva_nmt::fixtures::RandomModel({kNodes, kVocab, kVocab}, 42), kNodes, kVocab, kVocab,
        morva_nmt::fixtures::VocabText(kVocab), "", 2.0f);
    s->decoder = std::make_unique<OfflineGreedyDecoderEigen>(s->fixture->spec);
    for (int i = 0; i < 64; ++i) {
      std::vector<std::string> words;
      for (int k = 0; k < 10; ++k) words.push_back(absl::StrCat("w", 3 + (i * 131 + k * 977) % 7997));
      s->sentences.push_back(morva_nmt::PrepareSourceWords(absl::StrJoin(words, " ")));
    }
    return s;
  }();
  return *setup;
}

void Run(benchmark::State& state, const Setup& setup, int batch) {
  if (setup.decoder == nullptr || setup.sentences.size() < static_cast<size_t>(batch)) {
    state.SkipWithError("model data missing");
    return;
  }
  if (!bench_nmt::SelectKernel(state)) return;
  size_t next = 0;
  int64_t tokens = 0;
  DecodeOuts outs;
  std::vector<std::vector<std::string>> input(batch);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      input[i] = setup.sentences[next];
      next = (next + 1) % setup.sentences.size();
    }
    setup.decoder->DecodeWordLists(input, &outs);
    for (const auto& out : outs) tokens += out->tokens.size();
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.counters["pieces_per_sentence"] =
      static_cast<double>(tokens) / static_cast<double>(state.iterations() * batch);
  bench_nmt::RestoreKernel();
}

void BM_TrainedN64Batch1(benchmark::State& state) { Run(state, Trained(), 1); }
void BM_TrainedN64Batch16(benchmark::State& state) { Run(state, Trained(), 16); }
void BM_RandomN256Batch1(benchmark::State& state) { Run(state, Random256(), 1); }
void BM_RandomN256Batch16(benchmark::State& state) { Run(state, Random256(), 16); }

BENCHMARK(BM_TrainedN64Batch1)->Apply(bench_nmt::BothKernels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainedN64Batch16)->Apply(bench_nmt::BothKernels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomN256Batch1)->Apply(bench_nmt::BothKernels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomN256Batch16)->Apply(bench_nmt::BothKernels)->Unit(benchmark::kMillisecond);

}  // namespace

