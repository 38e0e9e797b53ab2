// Fuzz entry point: a network message read from a file plus a feature text,
// through the validating path of file-borne models; a model that validates
// runs on a small sentence, token by token and all tokens at once. Input: a 16-bit little-endian length n, n bytes of
// FEL text (when not empty it replaces the "fuzz_features" parameter), then
// the serialized EmbeddingNetworkProto (its TaskSpec carries the
// "fuzz_*" parameters).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/batched-embedding-network.h"
#include "nlp/tovi/components/common/mobile/embedding-feature-extractor.h"
#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"
#include "nlp/tovi/components/common/mobile/embedding-network.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"

using namespace nlp_tovi::mobile;

namespace {

Sentence SmallSentence() {
  Sentence sentence;
  for (const char* word : {"ab", "\xE6\x97\xA5\xE6\x9C\xAC", "x\xF0\x9F", "", "\x80"}) {
    sentence.add_token()->set_word(word);
  }
  return sentence;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t fel_size = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  // Copied so that a read past either part is caught by the sanitizers.
  const std::string fel(reinterpret_cast<const char*>(data) + 2, fel_size);
  const std::string model(reinterpret_cast<const char*>(data) + 2 + fel_size,
                          size - 2 - fel_size);

  EmbeddingNetworkProto proto;
  if (!proto.ParseFromString(model)) return 0;
  std::string error;
  if (!ValidateEmbeddingNetworkProto(proto, &error)) return 0;
  fixtures::ProtoNetworkParams params(std::move(proto));
  std::unique_ptr<EmbeddingNetwork> network = EmbeddingNetwork::CreateValidated(&params, &error);
  if (network == nullptr) return 0;

  TaskContext context;
  if (!params.UpdateTaskContext(&context)) return 0;
  if (!fel.empty()) context.SetParameter("fuzz_features", fel);
  EmbeddingFeatureExtraction extraction("fuzz");
  if (!extraction.mutable_extractor()->Setup(&context)) return 0;
  if (!extraction.InitFeatureExtraction(&context)) return 0;
  if (!ValidateNetworkInputs(extraction.extractor(), params, &error)) return 0;

  Sentence sentence = SmallSentence();
  WorkspaceSet workspaces;
  extraction.Preprocess(&workspaces, &sentence);
  const size_t spaces = extraction.extractor().embedding_dims().size();
  std::vector<std::vector<FeatureVector>> all_features;
  std::vector<float> scores;
  for (int focus = -1; focus <= sentence.token_size(); ++focus) {
    std::vector<FeatureVector> features(spaces);
    extraction.extractor().FillFeatures(workspaces, sentence, focus, &features);
    network->ComputeFinalScores(features, &scores);
    all_features.push_back(std::move(features));
  }
  const BatchedEmbeddingNetwork batched(network.get());
  BatchedEmbeddingNetwork::ScoreMatrix batch_scores;
  batched.ComputeFinalScores(all_features, &batch_scores);
  return 0;
}
