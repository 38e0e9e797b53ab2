/*
 * Tests the proto-backed parameters: decoding UINT8 and UINT4 embeddings next to a float one, each
 * way an embedding or a layer gets refused along with its exact log text, and the task-spec lookup
 * and fatal index checks.
 */
#include "nlp/tovi/components/common/mobile/embedding-network-params-from-proto.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using fixtures::FloatMatrix;
using fixtures::QuantMatrix;

// Wraps one matrix into a message with a single embedding and one embedding_num_features entry of
// 1.
std::unique_ptr<EmbeddingNetworkProto> WithEmbedding(const MatrixParams& matrix) {
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  *proto->add_embeddings() = matrix;
  proto->add_embedding_num_features(1);
  return proto;
}

TEST(EmbeddingNetworkParamsFromProtoTest, DecodesQuantizedEmbeddings) {
  // UINT8 2x2 with scales 0x3f80 (1.0) and 0x4000 (2.0); UINT4 1x4.
  auto proto = WithEmbedding(
      QuantMatrix(2, 2, QuantizationType::UINT8, std::string("\x01\x02\x03\x04", 4),
                  {0x3f80, 0x4000}));
  *proto->add_embeddings() =
      QuantMatrix(1, 4, QuantizationType::UINT4, std::string("\xab\xcd", 2), {0x3f80});
  *proto->add_embeddings() = FloatMatrix(1, 1, {0.5f});
  *proto->mutable_softmax() = FloatMatrix(1, 2, {1.0f, 2.0f});
  EmbeddingNetworkParamsFromProto params(std::move(proto));
  ASSERT_TRUE(params.is_valid());
  // UINT8 bytes come back verbatim: byte 3 of the four given is 4, and the second of the two
  // scales is 0x4000.
  EXPECT_EQ(params.embeddings_weights(0)[3], 4);
  EXPECT_EQ(params.embeddings_quant_scale(0)[1], 0x4000);
  // The 1x4 UINT4 matrix is stored as 2 bytes (4 columns / 2). Byte 1 is returned packed as 0xcd,
  // not split into nibbles.
  EXPECT_EQ(params.embeddings_weights(1)[1], 0xcd);
  EXPECT_EQ(params.embeddings_quant_type(1), QuantizationType::UINT4);
  // Embedding 2 is float, so it has no scale pointer.
  EXPECT_EQ(params.embeddings_quant_scale(2), nullptr);
  EXPECT_EQ(params.softmax_size(), 1);
  EXPECT_EQ(params.softmax_cols(0), 2);
  // No softmax bias was set, so its size is 0.
  EXPECT_EQ(params.softmax_bias_size(), 0);
}

TEST(EmbeddingNetworkParamsFromProtoTest, RefusesUndecodableEmbeddings) {
  struct Case {
    MatrixParams matrix;
    std::vector<std::string> messages;
  };
  // Cases: 7 bytes where 2x4 UINT8 needs 8; two scales for a 1-row matrix; a 4e18-element shape
  // holding only 4 bytes; type 3; and a 2x2 float matrix with a single value. That last one passes
  // decoding, since float is skipped, but fails validation.
  const std::vector<Case> cases = {
      {QuantMatrix(1, 3, QuantizationType::UINT4, "ab", {1}),
       {"UINT4 quantization with odd #cols"}},
      {QuantMatrix(2, 4, QuantizationType::UINT8, "1234567", {1, 2}),
       {"Wrong number of bytes: actual 7 vs expected 8 elements of sizeof(element) = 1 bytes "
        "each ; will fill vector with zeros",
        "Problem decoding quant_weights for embeddings #0"}},
      {QuantMatrix(1, 2, QuantizationType::UINT8, "12", {1, 2}),
       {"Problem decoding col_scales for embeddings #0"}},
      // A shape far larger than its bytes must not allocate the claimed size.
      {QuantMatrix(2000000000, 2000000000, QuantizationType::UINT8, "1234", {1}),
       {"Problem decoding quant_weights for embeddings #0"}},
      {QuantMatrix(1, 2, QuantizationType::BFLOAT16, "1234", {}),
       {"Unsupported quantization type: 3"}},
      {FloatMatrix(2, 2, {1.0f}), {"Invalid network: "}},
  };
  // Hidden and final layers that claim a quantized type (with bytes that fit
  // it) are refused here rather than stopping the process in an accessor.
  for (const bool softmax : {false, true}) {
    // A valid float embedding means only the layer's type can fail. Validation runs before the
    // layer-type checks, so the layer's bytes must fit its 2x2 shape.
    auto proto = WithEmbedding(FloatMatrix(1, 2, {1.0f, 2.0f}));
    MatrixParams layer = QuantMatrix(2, 2, QuantizationType::UINT8, "1234", {1, 2});
    *(softmax ? proto->mutable_softmax() : proto->add_hidden()) = layer;
    platform::ScopedAndroidLogCapture log;
    EmbeddingNetworkParamsFromProto params(std::move(proto));
    EXPECT_FALSE(params.is_valid());
    // Exactly one message, because Decode returns at the first refused layer.
    EXPECT_EQ(log.CountContaining("Unsupported quantization type: 1"), 1) << log.AllText();
  }
  for (const Case& c : cases) {
    platform::ScopedAndroidLogCapture log;
    EmbeddingNetworkParamsFromProto params(WithEmbedding(c.matrix));
    EXPECT_FALSE(params.is_valid());
    for (const std::string& message : c.messages) {
      EXPECT_EQ(log.CountContaining(message), 1) << message << ": " << log.AllText();
    }
  }
}

TEST(EmbeddingNetworkParamsFromProtoTest, RefusesQuantizedLayers) {
  // The layer accessors serve float32 only; a file with another layer type
  // leaves the parameters invalid instead of ending the process later.
  const MatrixParams bf16 = QuantMatrix(1, 1, QuantizationType::BFLOAT16, "12", {});
  const MatrixParams uint8 = QuantMatrix(1, 1, QuantizationType::UINT8, "1", {1});
  // Layer 0 places the matrix in a hidden layer with a float bias and softmax around it; layer 1
  // makes it the softmax itself.
  for (int layer = 0; layer < 2; ++layer) {
    for (const MatrixParams& matrix : {bf16, uint8}) {
      auto proto = WithEmbedding(FloatMatrix(1, 1, {1.0f}));
      if (layer == 0) {
        *proto->add_hidden() = matrix;
        *proto->add_hidden_bias() = FloatMatrix(1, 1, {0.0f});
        *proto->mutable_softmax() = FloatMatrix(1, 1, {1.0f});
      } else {
        *proto->mutable_softmax() = matrix;
      }
      *proto->mutable_softmax_bias() = FloatMatrix(1, 1, {0.0f});
      platform::ScopedAndroidLogCapture log;
      EmbeddingNetworkParamsFromProto params(std::move(proto));
      EXPECT_FALSE(params.is_valid()) << layer;
      // Both the BFLOAT16 and the UINT8 matrix get one refusal message and nothing more.
      EXPECT_EQ(log.CountContaining("Unsupported quantization type: "), 1) << log.AllText();
    }
  }
}

TEST(EmbeddingNetworkParamsFromProtoTest, TaskSpecAndIndexChecks) {
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  // Five float embeddings with neither embedding_num_features nor a task spec still validate.
  for (int i = 0; i < 5; ++i) *proto->add_embeddings() = FloatMatrix(1, 1, {1.0f});
  EmbeddingNetworkParamsFromProto params(std::move(proto));
  ASSERT_TRUE(params.is_valid());
  {
    platform::ScopedAndroidLogCapture log;
    EXPECT_EQ(params.GetTaskSpec(), nullptr);
    EXPECT_EQ(log.CountContaining("Unable to get TaskSpec from EmbeddingNetworkProto"), 1);
  }
  // Index 5 equals the size, 5, so the second CHECK fails. With no softmax its size is 0, so index
  // 0 dies too, and -1 fails the first CHECK.
  EXPECT_DEATH(params.embedding_num_rows(5),
               "index < size.*Out-of-range index for embedding num rows: 5");
  EXPECT_DEATH(params.softmax_rows(0), "index < size");
  EXPECT_DEATH(params.hidden_weights(-1), "index >= 0");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
