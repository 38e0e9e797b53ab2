// Test support: builds whole reordering models as memory images (task
// spec, reordering network, tag map, POS network, optional cluster map).
#ifndef NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_TESTING_REORDERING_MODEL_WRITER_H_
#define NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_TESTING_REORDERING_MODEL_WRITER_H_

#include <map>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/embedding_network.pb.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {

// Task inputs by name ("network", "tag-map", "pos-network",
// "approx-map-clusters"; an empty map value leaves the input out) and task
// parameters. Each input is stored under a data-store key of its own name.
struct ReorderingModelParts {
  std::map<std::string, std::string> inputs;
  std::map<std::string, std::string> parameters;
};

// The memory image of the model.
std::string WriteReorderingModel(const ReorderingModelParts& parts);

// A term-frequency map of the tags (frequencies decreasing).
std::string TagMap(const std::vector<std::string>& tags);

// One float embedding space of `rows` x 1 with the given row values
// (others 0) and `slots` feature slots, and a final layer over all spaces:
// score(action) = bias[action] + sum over spaces s of weight[s][action] * row value.
struct SpaceSpec {
  std::string fel;
  int rows = 0;
  std::map<int, float> row_values;
  std::vector<float> weights;  // one per class, for every slot
  int slots = 1;
};
EmbeddingNetworkProto LinearNetwork(const std::vector<SpaceSpec>& spaces,
                                    const std::vector<float>& bias);

// The marker model: the reordering network reads the first byte of the top
// stack word ("stack.token.word-byte") and the top's tag
// ("stack.no-vendrit-tag"); scores are SH 1, SW 10 when the top word starts
// with '#' (else 0), AP 2. A marked word thus moves in front of the chain
// before it: "a b #c d" becomes "#c a b d". The POS network tags every word
// "NN" (tags NN, VB).
ReorderingModelParts MarkerModel();

// The marker model with a cluster map (a 0, b 1, d 2) and more spaces
// ("approx-map-cluster", "has-swapped-while-sorting", "span-rightmost",
// "precedes", "hashed-word" with dimension 60) of zero weight.
ReorderingModelParts ClusterModel();

// The marker model's features over a random network with UINT4 embeddings
// and a hidden layer.
ReorderingModelParts QuantizedModel();

// A model whose reordering scores are constant: SH, SW, AP as given.
ReorderingModelParts ConstantModel(float shift, float swap, float append);

// The marker model whose POS network lists its feature space but holds no
// embedding matrix: the tagger refuses it (the reordering network still
// loads).
ReorderingModelParts TaggerWithoutEmbeddingsModel();

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_TESTING_REORDERING_MODEL_WRITER_H_
