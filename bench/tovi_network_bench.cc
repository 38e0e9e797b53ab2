// Per-character cost of the framework's classifier path at the shape of the
// segmentation model: two embedding spaces (15002 x 16 and 6003 x 32 UINT8
// rows, 4 and 7 feature slots: a 288-wide concatenation), hidden layers of
// 256 and 256, two classes. The features are sentence features of the same
// counts (hashed bigrams and characters around the focus), one token per
// character of a 100-character CJK sentence. Items per second are characters
// per second; extraction and network are also timed apart, and the network
// is compared with a dense Eigen forward pass of the same layers over the
// same concatenation (the baseline of BM_NetworkPerChar). BM_NetworkSentence
// runs the same network over the whole sentence at once (BatchedEmbeddingNetwork);
// its baseline is BM_NetworkPerChar.
#include <memory>
#include <string>
#include <vector>

#include "Eigen/Core"
#include "benchmark/benchmark.h"
#include "nlp/tovi/components/common/mobile/batched-embedding-network.h"
#include "nlp/tovi/components/common/mobile/embedding-feature-extractor.h"
#include "nlp/tovi/components/common/mobile/embedding-network.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"

namespace {

using namespace nlp_tovi::mobile;

std::string SpaceFel(int first, int last, const std::string& function) {
  std::string fel;
  for (int k = first; k <= last; ++k) {
    if (!fel.empty()) fel += " ";
    fel += "offset(" + std::to_string(k) + ")." + function;
  }
  return fel;
}

struct Classifier {
  std::unique_ptr<fixtures::ProtoNetworkParams> params;
  std::unique_ptr<EmbeddingNetwork> network;
  EmbeddingFeatureExtraction extraction{"bin_segmenter"};
  Sentence sentence;
  WorkspaceSet workspaces;

  Classifier() {
    fixtures::NetworkShape shape;
    shape.rows = {15002, 6003};
    shape.cols = {16, 32};
    shape.slots = {4, 7};
    shape.hidden = {256, 256};
    shape.classes = 2;
    shape.embedding_type = nlp_tovi::QuantizationType::UINT8;
    params = std::make_unique<fixtures::ProtoNetworkParams>(fixtures::RandomNetwork(shape, 1));
    std::string error;
    network = EmbeddingNetwork::CreateValidated(params.get(), &error);
    TaskContext context;
    context.SetParameter(
        "bin_segmenter_features",
        SpaceFel(-2, 1, "hashed-char-ngrams(size=2,include_terminators=true,id_dim=15002)") +
            ";" + SpaceFel(-3, 3, "hashed-char-ngrams(size=1,id_dim=6003)"));
    context.SetParameter("bin_segmenter_embedding_names", "bigrams;chars");
    context.SetParameter("bin_segmenter_embedding_dims", "16;32");
    if (network == nullptr || !extraction.mutable_extractor()->Setup(&context) ||
        !extraction.InitFeatureExtraction(&context)) {
      abort();
    }
    const std::string text =
        "\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA9\xE6\xB0\x94\xE5\xBE\x88\xE5\xA5\xBD\xE6\x88\x91"
        "\xE4\xBB\xAC\xE5\x8E\xBB\xE5\x85\xAC\xE5\x9B\xAD\xE6\x95\xA3\xE6\xAD\xA5";  // 13 chars
    for (int i = 0; sentence.token_size() < 100; i = (i + 3) % text.size()) {
      sentence.add_token()->set_word(text.substr(i, 3));
    }
    extraction.Preprocess(&workspaces, &sentence);
  }
};

void BM_FeatureExtractionPerChar(benchmark::State& state) {
  Classifier c;
  std::vector<FeatureVector> features(2);
  for (auto _ : state) {
    for (int i = 0; i < c.sentence.token_size(); ++i) {
      c.extraction.extractor().FillFeatures(c.workspaces, c.sentence, i, &features);
      benchmark::DoNotOptimize(features.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * c.sentence.token_size());
}
BENCHMARK(BM_FeatureExtractionPerChar);

void BM_NetworkPerChar(benchmark::State& state) {
  Classifier c;
  std::vector<std::vector<FeatureVector>> features(c.sentence.token_size(),
                                                   std::vector<FeatureVector>(2));
  for (int i = 0; i < c.sentence.token_size(); ++i) {
    c.extraction.extractor().FillFeatures(c.workspaces, c.sentence, i, &features[i]);
  }
  std::vector<float> scores;
  for (auto _ : state) {
    for (const auto& f : features) {
      c.network->ComputeFinalScores(f, &scores);
      benchmark::DoNotOptimize(scores.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * c.sentence.token_size());
}
BENCHMARK(BM_NetworkPerChar);

void BM_NetworkSentence(benchmark::State& state) {
  Classifier c;
  std::vector<std::vector<FeatureVector>> features(c.sentence.token_size(),
                                                   std::vector<FeatureVector>(2));
  for (int i = 0; i < c.sentence.token_size(); ++i) {
    c.extraction.extractor().FillFeatures(c.workspaces, c.sentence, i, &features[i]);
  }
  const BatchedEmbeddingNetwork batched(c.network.get());
  BatchedEmbeddingNetwork::ScoreMatrix scores;
  for (auto _ : state) {
    batched.ComputeFinalScores(features, &scores);
    benchmark::DoNotOptimize(scores.data());
  }
  state.SetItemsProcessed(state.iterations() * c.sentence.token_size());
}
BENCHMARK(BM_NetworkSentence);

// Baseline: the same three layers as dense float matrices, ReLU on the
// hidden outputs, over a fixed 288-wide input.
void BM_DenseEigenReferencePerChar(benchmark::State& state) {
  const int widths[] = {288, 256, 256, 2};
  std::vector<Eigen::MatrixXf> weights;
  std::vector<Eigen::VectorXf> biases;
  for (int l = 0; l < 3; ++l) {
    const std::vector<float> w = fixtures::PseudoRandomWeights(widths[l] * widths[l + 1], l + 1);
    weights.push_back(Eigen::Map<const Eigen::MatrixXf>(w.data(), widths[l + 1], widths[l]));
    const std::vector<float> b = fixtures::PseudoRandomWeights(widths[l + 1], l + 11);
    biases.push_back(Eigen::Map<const Eigen::VectorXf>(b.data(), widths[l + 1]));
  }
  const std::vector<float> input = fixtures::PseudoRandomWeights(288, 99);
  const Eigen::VectorXf x0 = Eigen::Map<const Eigen::VectorXf>(input.data(), 288);
  Eigen::VectorXf h1, h2, out;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      h1.noalias() = weights[0] * x0;
      h1 = (h1 + biases[0]).cwiseMax(0.0f);
      h2.noalias() = weights[1] * h1;
      h2 = (h2 + biases[1]).cwiseMax(0.0f);
      out.noalias() = weights[2] * h2;
      out += biases[2];
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DenseEigenReferencePerChar);

void BM_ExtractionAndNetworkPerChar(benchmark::State& state) {
  Classifier c;
  std::vector<FeatureVector> features(2);
  std::vector<float> scores;
  for (auto _ : state) {
    for (int i = 0; i < c.sentence.token_size(); ++i) {
      c.extraction.extractor().FillFeatures(c.workspaces, c.sentence, i, &features);
      c.network->ComputeFinalScores(features, &scores);
      benchmark::DoNotOptimize(ArgMax(scores));
    }
  }
  state.SetItemsProcessed(state.iterations() * c.sentence.token_size());
}
BENCHMARK(BM_ExtractionAndNetworkPerChar);

}  // namespace
