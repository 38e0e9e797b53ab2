#include "nlp/tovi/components/common/mobile/batched-embedding-network.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using fixtures::NetworkShape;
using fixtures::ProtoNetworkParams;

FeatureValue Continuous(int32_t id, float weight) {
  uint32_t bits;
  std::memcpy(&bits, &weight, sizeof(bits));
  return static_cast<FeatureValue>((static_cast<uint64_t>(bits) << 32) |
                                   static_cast<uint32_t>(id));
}

// Layer `layer` (hidden layers, then the final one) stored as bfloat16: the
// high halves of its float weights.
void ToBfloat16(EmbeddingNetworkProto* proto, int layer) {
  MatrixParams* m = layer < proto->hidden_size() ? proto->mutable_hidden(layer)
                                                 : proto->mutable_softmax();
  std::string bytes;
  for (float w : m->float_values()) {
    uint32_t bits;
    std::memcpy(&bits, &w, sizeof(bits));
    bytes.push_back(static_cast<char>((bits >> 16) & 0xFF));
    bytes.push_back(static_cast<char>(bits >> 24));
  }
  m->clear_float_values();
  m->set_quant_weights(bytes);
  m->set_quant_type(static_cast<int>(QuantizationType::BFLOAT16));
}

// Tokens over two spaces of 3 and 2 slots (feature types t0..t2, c0..c1):
// one feature per slot mostly, some slots empty, some holding two features,
// continuous weights in space 1, and a last token with features of space 0
// only.
struct Batch {
  NumericFeatureType t[3] = {{"t0", 50}, {"t1", 50}, {"t2", 50}};
  NumericFeatureType c[2] = {{"c0-continuous", 20}, {"c1-continuous", 20}};
  std::vector<std::vector<FeatureVector>> features;

  explicit Batch(int tokens) {
    for (int k = 0; k < 3; ++k) t[k].set_base(k);
    for (int k = 0; k < 2; ++k) c[k].set_base(k);
    for (int i = 0; i < tokens; ++i) {
      std::vector<FeatureVector> token(2);
      for (int k = 0; k < 3; ++k) {
        if ((i + k) % 5 != 4) token[0].add(&t[k], (i * 7 + k * 3) % 11);  // ids repeat
      }
      if (i % 3 == 0) token[0].add(&t[1], (i + 5) % 50);
      token[1].add(&c[0], Continuous(i % 20, 0.5f + 0.25f * (i % 4)));
      token[1].add(&c[1], Continuous((i * 3) % 20, i % 2 == 0 ? 1.0f : -2.0f));
      features.push_back(std::move(token));
    }
    if (tokens > 0) features.push_back({features[0][0]});
  }
};

void ExpectSameScores(const EmbeddingNetworkProto& proto, const Batch& batch) {
  std::string error;
  ASSERT_TRUE(ValidateEmbeddingNetworkProto(proto, &error)) << error;
  ProtoNetworkParams params(proto);
  std::unique_ptr<EmbeddingNetwork> network = EmbeddingNetwork::CreateValidated(&params, &error);
  ASSERT_NE(network, nullptr) << error;
  BatchedEmbeddingNetwork batched(network.get());
  BatchedEmbeddingNetwork::ScoreMatrix scores;
  batched.ComputeFinalScores(batch.features, &scores);
  ASSERT_EQ(static_cast<int>(batch.features.size()), scores.rows());
  std::vector<float> expected;
  for (size_t i = 0; i < batch.features.size(); ++i) {
    network->ComputeFinalScores(batch.features[i], &expected);
    ASSERT_EQ(static_cast<int>(expected.size()), scores.cols());
    for (size_t k = 0; k < expected.size(); ++k) {
      if (std::isnan(expected[k])) {
        EXPECT_TRUE(std::isnan(scores(i, k))) << "token " << i << " class " << k;
      } else if (std::isinf(expected[k])) {
        EXPECT_EQ(expected[k], scores(i, k)) << "token " << i << " class " << k;
      } else {
        EXPECT_NEAR(expected[k], scores(i, k), 1e-5f * (1.0f + std::fabs(expected[k])))
            << "token " << i << " class " << k;
      }
    }
  }
}

NetworkShape Shape(QuantizationType embedding_type, std::vector<int> hidden) {
  NetworkShape shape;
  shape.rows = {50, 20};
  shape.cols = {8, 4};
  shape.slots = {3, 2};
  shape.hidden = std::move(hidden);
  shape.classes = 3;
  shape.embedding_type = embedding_type;
  return shape;
}

TEST(BatchedEmbeddingNetworkTest, MatchesTheNetworkTokenByToken) {
  const Batch batch(40);
  for (QuantizationType type :
       {QuantizationType::NONE, QuantizationType::UINT8, QuantizationType::UINT4}) {
    SCOPED_TRACE(static_cast<int>(type));
    ExpectSameScores(fixtures::RandomNetwork(Shape(type, {24, 16}), 3), batch);
    // No hidden layer: the final layer reads the concatenation.
    ExpectSameScores(fixtures::RandomNetwork(Shape(type, {}), 4), batch);
  }
  // bfloat16 layers, first and later.
  EmbeddingNetworkProto proto = fixtures::RandomNetwork(Shape(QuantizationType::UINT8, {24}), 5);
  ToBfloat16(&proto, 0);
  ToBfloat16(&proto, 1);
  ExpectSameScores(proto, batch);
  // One token, and none.
  ExpectSameScores(fixtures::RandomNetwork(Shape(QuantizationType::UINT8, {24}), 6), Batch(1));
  ExpectSameScores(fixtures::RandomNetwork(Shape(QuantizationType::UINT8, {24}), 6), Batch(0));
}

// A vocabulary larger than the kept first-layer products cover (3 slots of
// 1024 outputs: 682 rows of 3000 kept): the first and last ids take kept
// products, the others their slot's weight rows, within one token too, and
// some tokens have a second feature in one slot.
TEST(BatchedEmbeddingNetworkTest, IdsBeyondTheKeptProductsMatchToo) {
  NetworkShape shape;
  shape.rows = {3000};
  shape.cols = {4};
  shape.slots = {3};
  shape.hidden = {1024};
  shape.classes = 2;
  shape.embedding_type = QuantizationType::UINT8;
  NumericFeatureType t[3] = {{"t0-continuous", 3000}, {"t1-continuous", 3000}, {"t2", 3000}};
  Batch batch(0);
  for (int i = 0; i < 30; ++i) {
    std::vector<FeatureVector> token(1);
    for (int k = 0; k < 3; ++k) {
      t[k].set_base(k);
      const int id = i % 5 == 0 ? 2999 - k : (i * 397 + k * 1013) % 3000;
      token[0].add(&t[k], k < 2 ? Continuous(id, i % 7 == 3 ? -1.5f : 1.0f) : id);
    }
    // A second feature in slot t0, after the others.
    if (i % 4 == 1) token[0].add(&t[0], Continuous((i * 131) % 2000 + 900, 0.75f));
    batch.features.push_back(std::move(token));
  }
  ExpectSameScores(fixtures::RandomNetwork(shape, 8), batch);
}

TEST(BatchedEmbeddingNetworkTest, InfiniteFirstLayerWeightGivesNaNAsPerToken) {
  // A weight of slot t2 (row 16 of the first layer) is infinite: tokens whose
  // t2 slot stays empty multiply it by zero and get NaN scores.
  EmbeddingNetworkProto proto = fixtures::RandomNetwork(Shape(QuantizationType::UINT8, {6}), 7);
  proto.mutable_hidden(0)->set_float_values(16 * 6, std::numeric_limits<float>::infinity());
  ExpectSameScores(proto, Batch(12));
}

// Tokens of a group share the weight rows of a later layer, each with zero
// for its inputs that are not positive: an infinite weight there must still
// reach only the tokens whose input is positive, as in the per-token
// evaluation.
TEST(BatchedEmbeddingNetworkTest, InfiniteLaterLayerWeightsGiveWhatPerTokenGives) {
  for (const float weight : {std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(weight);
    EmbeddingNetworkProto proto =
        fixtures::RandomNetwork(Shape(QuantizationType::UINT8, {6, 5}), 9);
    proto.mutable_hidden(1)->set_float_values(2 * 5 + 1, weight);
    proto.mutable_softmax()->set_float_values(3 * 3, weight);
    ExpectSameScores(proto, Batch(13));
  }
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
