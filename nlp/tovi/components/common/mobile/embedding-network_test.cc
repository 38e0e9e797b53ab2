/*
 * Tests build small EmbeddingNetworkProto models by hand, run them on FeatureVectors and compare
 * the final scores with values worked out beside each case. Scores() is the usual path: it checks
 * the proto with ValidateEmbeddingNetworkProto, wraps it in ProtoNetworkParams and builds the
 * network through CreateValidated. The death tests instead construct EmbeddingNetwork directly, so
 * the network's own CHECKs fire. A feature's type base picks its slot in the concatenation, its
 * value picks an embedding row, and features in the same slot add up. The validation tests take
 * ValidNetwork, break one thing at a time, and require a refusal with a message instead of a
 * crash.
 */
#include "nlp/tovi/components/common/mobile/embedding-network.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using fixtures::FloatMatrix;
using fixtures::ProtoNetworkParams;
using fixtures::QuantMatrix;
using ::testing::ElementsAre;
using ::testing::FloatEq;

constexpr uint16_t kOne = 0x3F80;   // high half of 1.0f
constexpr uint16_t kHalf = 0x3F00;  // high half of 0.5f

// Row-major n-by-n identity, the layout all matrices here use: entry (r, c) sits at r * n + c.
std::vector<float> Identity(int n) {
  std::vector<float> values(n * n, 0.0f);
  for (int i = 0; i < n; ++i) values[i * n + i] = 1.0f;
  return values;
}

// One space with `embedding` and `slots` slots, then an identity final layer.
EmbeddingNetworkProto IdentityNetwork(const MatrixParams& embedding, int slots) {
  EmbeddingNetworkProto proto;
  *proto.add_embeddings() = embedding;
  proto.add_embedding_num_features(slots);
  // The concatenation is cols * slots wide; with an identity final layer and zero bias the scores
  // equal the concatenated embeddings, so tests can read rows straight off the output.
  const int n = embedding.cols() * slots;
  *proto.mutable_softmax() = FloatMatrix(n, n, Identity(n));
  *proto.mutable_softmax_bias() = FloatMatrix(n, 1, std::vector<float>(n, 0.0f));
  return proto;
}

std::vector<float> Scores(const EmbeddingNetworkProto& proto,
                          const std::vector<FeatureVector>& features) {
  std::string error;
  EXPECT_TRUE(ValidateEmbeddingNetworkProto(proto, &error)) << error;
  ProtoNetworkParams params(proto);
  std::unique_ptr<EmbeddingNetwork> network = EmbeddingNetwork::CreateValidated(&params, &error);
  EXPECT_NE(network, nullptr) << error;
  // The 99 stays in the result when creation fails, giving the caller's matchers a visibly wrong
  // value on top of the EXPECT_NE.
  std::vector<float> scores = {99.0f};
  if (network != nullptr) network->ComputeFinalScores(features, &scores);
  return scores;
}

// t0 keeps the default base and fills slot 0 (the first test shows this), t1 with base 1 fills
// slot 1, and continuous (base 0) is the type the tests feed weighted values through Continuous().
// Each has a domain of 3.
struct Types {
  NumericFeatureType t0{"t0", 3};
  NumericFeatureType t1{"t1", 3};
  NumericFeatureType continuous{"x-continuous", 3};
  Types() {
    t1.set_base(1);
    continuous.set_base(0);
  }
};

// Packs a weighted feature: the float's bit pattern in the high 32 bits and the row id in the low
// 32. Continuous(1, 0.25f) asks for row 1 scaled by 0.25, as the bfloat16 test traces.
FeatureValue Continuous(int32_t id, float weight) {
  uint32_t bits;
  std::memcpy(&bits, &weight, sizeof(bits));
  return static_cast<FeatureValue>((static_cast<uint64_t>(bits) << 32) |
                                   static_cast<uint32_t>(id));
}

TEST(EmbeddingNetworkTest, NoHiddenLayerUsesTheConcatenationAsItIs) {
  EmbeddingNetworkProto proto;
  *proto.add_embeddings() = FloatMatrix(3, 2, {1, 2, 3, -4, 0.5, 0.5});
  // Two slots of width 2 give a concatenation of 4, matching the final layer's 4 rows; the layer
  // is read row-major, so score0 = 3 + 1.5 - 2.5 + 0.5 and score1 = -4 + 1.5 + 5 - 0.5.
  proto.add_embedding_num_features(2);
  *proto.mutable_softmax() = FloatMatrix(4, 2, {1, 0, 0, 1, 1, 1, -1, 2});
  *proto.mutable_softmax_bias() = FloatMatrix(2, 1, {0.5, -0.5});
  Types types;
  std::vector<FeatureVector> features(1);
  // t0 puts row 1 = [3, -4] in slot 0; both t1 features land in slot 1 and add rows 2 and 0.
  features[0].add(&types.t0, 1);
  features[0].add(&types.t1, 2);
  features[0].add(&types.t1, 0);
  // concat = [3, -4, 0.5 + 1, 0.5 + 2]; scores by hand: 2.5 and 2.0.
  EXPECT_THAT(Scores(proto, features), ElementsAre(FloatEq(2.5f), FloatEq(2.0f)));
  // An empty feature vector leaves the slots at 0: the scores are the bias.
  features[0].clear();
  EXPECT_THAT(Scores(proto, features), ElementsAre(FloatEq(0.5f), FloatEq(-0.5f)));
}

TEST(EmbeddingNetworkTest, HiddenUnitsAtZeroOrBelowContributeNothing) {
  EmbeddingNetworkProto proto;
  *proto.add_embeddings() = FloatMatrix(1, 2, {1, -2});
  proto.add_embedding_num_features(1);
  *proto.add_hidden() = FloatMatrix(2, 3, {1, 1, 0, 0, 1, 1});
  *proto.add_hidden_bias() = FloatMatrix(3, 1, {0, 1, 0.5});
  *proto.mutable_softmax() = FloatMatrix(3, 1, {2, 100, 1000});
  *proto.mutable_softmax_bias() = FloatMatrix(1, 1, {0.25});
  // The final weights 100 and 1000 on units 1 and 2 would turn any leak past the zero clamp into a
  // large score.
  Types types;
  std::vector<FeatureVector> features(1);
  features[0].add(&types.t0, 0);
  // hidden = [1, 0, -1.5]: only the first unit passes; 0.25 + 2 * 1.
  EXPECT_THAT(Scores(proto, features), ElementsAre(FloatEq(2.25f)));
}

TEST(EmbeddingNetworkTest, Uint8Rows) {
  // Row 0: 128 -> 0, 0 -> -128, 255 -> 127 at scale 1; row 1 at scale 0.5.
  const EmbeddingNetworkProto proto = IdentityNetwork(
      QuantMatrix(2, 3, QuantizationType::UINT8, std::string("\x80\x00\xFF\x82\x7E\x80", 6),
                  {kOne, kHalf}),
      1);
  Types types;
  std::vector<FeatureVector> features(1);
  features[0].add(&types.t0, 0);
  // Row 0 at scale 1 passes through the identity layer unchanged.
  EXPECT_THAT(Scores(proto, features), ElementsAre(0.0f, -128.0f, 127.0f));
  features[0].clear();
  // Each copy adds row 1 after scaling by 0.5, so the expected values are twice that row's
  // dequantized entries.
  features[0].add(&types.t0, 1);
  features[0].add(&types.t0, 1);  // the same type twice sums
  EXPECT_THAT(Scores(proto, features), ElementsAre(2.0f, -2.0f, 0.0f));
}

TEST(EmbeddingNetworkTest, Uint4NibblesAndContinuousWeights) {
  const EmbeddingNetworkProto proto = IdentityNetwork(
      QuantMatrix(1, 6, QuantizationType::UINT4, std::string("\x8F\x00\xFF", 3), {kOne}), 1);
  Types types;
  std::vector<FeatureVector> features(1);
  features[0].add(&types.t0, 0);
  EXPECT_THAT(Scores(proto, features), ElementsAre(8.0f, 120.0f, -120.0f, -120.0f, 120.0f, 120.0f));
  features[0].clear();
  // Continuous(0, 0.5f) scales row 0 by 0.5, so each expected score is half the one above.
  features[0].add(&types.continuous, Continuous(0, 0.5f));
  EXPECT_THAT(Scores(proto, features), ElementsAre(4.0f, 60.0f, -60.0f, -60.0f, 60.0f, 60.0f));
}

TEST(EmbeddingNetworkTest, ContinuousFloatRowsAndBfloat16Layer) {
  EmbeddingNetworkProto proto;
  *proto.add_embeddings() = FloatMatrix(2, 1, {1, 3});
  proto.add_embedding_num_features(1);
  // Final layer in bfloat16: weights 1.0 and -2.0.
  *proto.mutable_softmax() =
      QuantMatrix(1, 2, QuantizationType::BFLOAT16, std::string("\x80\x3F\x00\xC0", 4), {});
  *proto.mutable_softmax_bias() = FloatMatrix(2, 1, {0, 1});
  Types types;
  std::vector<FeatureVector> features(1);
  // The second score is 2.75 * -2.0 + 1 from the bfloat16 weights and the bias [0, 1]; the
  // bfloat16 matrix needs no scales.
  features[0].add(&types.continuous, Continuous(1, 0.25f));
  features[0].add(&types.continuous, Continuous(0, 2.0f));
  // concat = 3 * 0.25 + 1 * 2 = 2.75.
  EXPECT_THAT(Scores(proto, features), ElementsAre(FloatEq(2.75f), FloatEq(1.0f - 5.5f)));
}

TEST(EmbeddingNetworkDeathTest, FeatureIdsOutsideTheMatrix) {
  EmbeddingNetworkProto proto = IdentityNetwork(FloatMatrix(2, 1, {1, 2}), 1);
  ProtoNetworkParams params(proto);
  // Built without validation, so bad inputs reach the network's CHECKs in ComputeFinalScores and
  // end the process.
  EmbeddingNetwork network(&params);
  Types types;
  std::vector<FeatureVector> features(1);
  std::vector<float> scores;
  // Row id 2 in a 2-row matrix.
  features[0].add(&types.t0, 2);
  EXPECT_DEATH(network.ComputeFinalScores(features, &scores),
               "Check failed: feature_id < embedding_matrix.rows");
  features[0].clear();
  features[0].add(&types.t0, -3);
  EXPECT_DEATH(network.ComputeFinalScores(features, &scores), "Check failed: feature_id >= 0");
  // A type base past the space's single slot.
  features[0].clear();
  // Base 1 times embedding width 1 puts the feature at offset 1, and 1 + 1 exceeds the
  // concatenation size of 1.
  features[0].add(&types.t1, 0);
  EXPECT_DEATH(network.ComputeFinalScores(features, &scores),
               "Check failed: feature_offset \\+ embedding_dim <= concat->size\\(\\)");
}

TEST(EmbeddingNetworkDeathTest, ConstructionChecks) {
  EmbeddingNetworkProto proto = IdentityNetwork(FloatMatrix(2, 1, {1, 2}), 1);
  // A second feature count with no second matrix makes construction reach for embedding 1 and die;
  // ValidationTest shows the validator refusing the same defect without dying.
  proto.add_embedding_num_features(1);
  EXPECT_DEATH(
      {
        ProtoNetworkParams params(proto);
        EmbeddingNetwork network(&params);
      },
      "Out-of-range index for embedding matrix: 1");
  proto = IdentityNetwork(FloatMatrix(2, 1, {1, 2}), 1);
  // Without a final layer, construction is fatal too.
  proto.clear_softmax();
  EXPECT_DEATH(
      {
        ProtoNetworkParams params(proto);
        EmbeddingNetwork network(&params);
      },
      "Check failed: model_->HasSoftmax()");
}

// A valid two-space network (one hidden layer) that the cases below break.
EmbeddingNetworkProto ValidNetwork() {
  // Space 0 is 3 rows x 2 cols with 2 slots (width 4); space 1 is a 4 x 2 UINT8 matrix with four
  // scales, one per row, and 1 slot (width 2). The hidden layer's 6 rows match 4 + 2, and its 3
  // columns match the final layer's 3 rows.
  EmbeddingNetworkProto proto;
  *proto.add_embeddings() = FloatMatrix(3, 2, std::vector<float>(6, 1.0f));
  *proto.add_embeddings() =
      QuantMatrix(4, 2, QuantizationType::UINT8, std::string(8, '\x81'), {kOne, kOne, kOne, kOne});
  proto.add_embedding_num_features(2);
  proto.add_embedding_num_features(1);
  *proto.add_hidden() = FloatMatrix(6, 3, std::vector<float>(18, 0.5f));
  *proto.add_hidden_bias() = FloatMatrix(3, 1, {0, 0, 0});
  *proto.mutable_softmax() = FloatMatrix(3, 2, std::vector<float>(6, 1.0f));
  *proto.mutable_softmax_bias() = FloatMatrix(2, 1, {0, 0});
  return proto;
}

TEST(ValidationTest, BrokenModelsAreRefusedNotFatal) {
  // Each case breaks ValidNetwork in one way; the loop accepts a refusal from either the proto
  // check or CreateValidated, but not a crash or a silent pass.
  struct Case {
    const char* what;
    std::function<void(EmbeddingNetworkProto*)> breaks;
  };
  const Case cases[] = {
      {"short float matrix", [](auto* p) { p->mutable_embeddings(0)->mutable_float_values()->RemoveLast(); }},
      {"negative rows", [](auto* p) { p->mutable_embeddings(0)->set_rows(-3); }},
      {"overflowing size", [](auto* p) {
         // 2^20 rows times 2^20 columns is 2^40 entries, past the range of a 32-bit int.
         p->mutable_embeddings(0)->set_rows(1 << 20);
         p->mutable_embeddings(0)->set_cols(1 << 20);
       }},
      {"short quantized bytes", [](auto* p) { p->mutable_embeddings(1)->mutable_quant_weights()->pop_back(); }},
      {"missing scales", [](auto* p) { p->mutable_embeddings(1)->clear_col_scales(); }},
      {"odd UINT4 columns", [](auto* p) {
         *p->mutable_embeddings(1) =
             QuantMatrix(1, 3, QuantizationType::UINT4, std::string(1, '\0'), {kOne});
       }},
      {"unknown quantization", [](auto* p) { p->mutable_embeddings(0)->set_quant_type(7); }},
      {"quantized bias", [](auto* p) { p->mutable_hidden_bias(0)->set_quant_type(1); }},
      {"more feature counts than matrices", [](auto* p) { p->add_embedding_num_features(1); }},
      {"negative feature count", [](auto* p) { p->set_embedding_num_features(0, -1); }},
      {"hidden layers without biases", [](auto* p) { p->clear_hidden_bias(); }},
      {"hidden rows not the concatenation", [](auto* p) {
         *p->mutable_hidden(0) = FloatMatrix(5, 3, std::vector<float>(15, 0.5f));
       }},
      {"final rows not the hidden columns", [](auto* p) {
         *p->mutable_softmax() = FloatMatrix(2, 2, std::vector<float>(4, 1.0f));
       }},
      {"bias with two columns", [](auto* p) {
         *p->mutable_softmax_bias() = FloatMatrix(1, 2, {0, 0});
       }},
      {"no final layer", [](auto* p) { p->clear_softmax(); }},
      {"no final bias", [](auto* p) { p->clear_softmax_bias(); }},
      {"quantized hidden layer", [](auto* p) {
         *p->mutable_hidden(0) =
             QuantMatrix(6, 3, QuantizationType::UINT8, std::string(18, '\x80'),
                         std::vector<uint16_t>(6, kOne));
       }},
  };
  std::string error;
  {
    // The unbroken network must pass both checks, so each failure below comes from its own break.
    const EmbeddingNetworkProto proto = ValidNetwork();
    ASSERT_TRUE(ValidateEmbeddingNetworkProto(proto, &error)) << error;
    ProtoNetworkParams params(proto);
    ASSERT_TRUE(ValidateEmbeddingNetworkParams(params, &error)) << error;
  }
  for (const Case& c : cases) {
    EmbeddingNetworkProto proto = ValidNetwork();
    c.breaks(&proto);
    // Cleared per case so the non-empty check sees only this case's message.
    error.clear();
    bool valid = ValidateEmbeddingNetworkProto(proto, &error);
    // A break that passes the proto check must then be refused when CreateValidated builds the
    // network.
    if (valid) {
      ProtoNetworkParams params(proto);
      valid = EmbeddingNetwork::CreateValidated(&params, &error) != nullptr;
    }
    EXPECT_FALSE(valid) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(ValidationTest, FeatureSpacesMustFitTheNetwork) {
  const EmbeddingNetworkProto proto = ValidNetwork();
  ProtoNetworkParams params(proto);
  // features separates spaces with ';' and features within a space with blanks; names and dims
  // need one entry per space. ValidNetwork's space 0 has 3 rows and 2 slots, and space 1 has 4
  // rows and 1 slot.
  struct Case {
    const char* features;
    const char* names;
    const char* dims;
    bool valid;
  };
  // In the valid case ids below 3 and 2 fit space 0's rows across its two slots, and ids below 4
  // fit space 1. id_dim 5 is one row too many for space 1, and the last three give the wrong count
  // of spaces, names or dims.
  const Case cases[] = {
      {"word-byte(size=1);offset(1).word-byte", "a;b", "2;2", false},  // 257 values > 3 rows
      {"hashed-char-ngrams(id_dim=3) hashed-char-ngrams(id_dim=2);hashed-char-ngrams(id_dim=4)",
       "a;b", "2;2", true},
      {"hashed-char-ngrams(id_dim=3);hashed-char-ngrams(id_dim=4) hashed-char-ngrams(id_dim=4)",
       "a;b", "2;2", false},  // second type's base 1 is past the single slot
      {"hashed-char-ngrams(id_dim=3);hashed-char-ngrams(id_dim=5)", "a;b", "2;2", false},
      {"hashed-char-ngrams(id_dim=3)", "a", "2", false},            // one space for two
      {"hashed-char-ngrams(id_dim=3);hashed-char-ngrams(id_dim=4)", "a", "2;2", false},
      {"hashed-char-ngrams(id_dim=3);hashed-char-ngrams(id_dim=4)", "a;b", "2", false},
  };
  for (const Case& c : cases) {
    TaskContext context;
    context.SetParameter("m_features", c.features);
    context.SetParameter("m_embedding_names", c.names);
    context.SetParameter("m_embedding_dims", c.dims);
    SentenceEmbeddingFeatureExtractor extractor("m");
    // Setup and Init must succeed in every case, so each false result comes from
    // ValidateNetworkInputs alone.
    ASSERT_TRUE(extractor.Setup(&context) && extractor.Init(&context)) << c.features;
    std::string error;
    EXPECT_EQ(ValidateNetworkInputs(extractor, params, &error), c.valid) << c.features << error;
  }
}

TEST(EmbeddingNetworkParamsTest, UpdateTaskContextCopiesParametersOnly) {
  EmbeddingNetworkProto proto = ValidNetwork();
  TaskContext context;
  {
    ProtoNetworkParams params(proto);
    platform::ScopedAndroidLogCapture log;
    // The proto carries no task_spec extension yet, so the update fails and logs once.
    EXPECT_FALSE(params.UpdateTaskContext(&context));
    EXPECT_EQ(log.CountContaining("Unable to get TaskSpec"), 1);
  }
  TaskSpec* spec = proto.MutableExtension(task_spec);
  TaskSpec::Parameter* parameter = spec->add_parameter();
  parameter->set_name("p");
  parameter->set_value("v");
  TaskInput* input = spec->add_input();
  input->set_name("in");
  input->add_part()->set_file_name("f");
  // Through the wire, so the extension is found by number.
  EmbeddingNetworkProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(proto.SerializeAsString()));
  ASSERT_TRUE(parsed.HasExtension(task_spec));
  ProtoNetworkParams params(parsed);
  // The parameter is copied into the context, while the input "in" is not, so its file lookup
  // gives an empty string.
  EXPECT_TRUE(params.UpdateTaskContext(&context));
  EXPECT_EQ(context.GetParameter("p", ""), "v");
  EXPECT_EQ(context.GetInputFile("in"), "");
}

TEST(EmbeddingNetworkProtoTest, MatrixWireForms) {
  MatrixParams matrix;
  matrix.add_float_values(1.0f);
  matrix.add_extra_int(5);
  // Field 3 packed: tag 0x1A, 4 bytes; field 5 unpacked: tag 0x28.
  EXPECT_EQ(matrix.SerializeAsString(), std::string("\x1A\x04\x00\x00\x80\x3F\x28\x05", 8));
  // Unpacked floats are accepted too.
  MatrixParams parsed;
  ASSERT_TRUE(parsed.ParseFromString(std::string("\x1D\x00\x00\x80\x3F\x1D\x00\x00\x00\x40", 10)));
  EXPECT_THAT(parsed.float_values(), ElementsAre(1.0f, 2.0f));
  MatrixParams legacy;
  legacy.set_legacy_quantized(true);
  // legacy_quantized alone reads as type 1; an explicit quant_type takes precedence, and an empty
  // matrix is type 0.
  EXPECT_EQ(MatrixQuantType(legacy), 1);
  legacy.set_quant_type(2);
  EXPECT_EQ(MatrixQuantType(legacy), 2);
  EXPECT_EQ(MatrixQuantType(MatrixParams()), 0);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
