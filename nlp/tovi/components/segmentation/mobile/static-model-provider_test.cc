/*
 * Checks the compiled-in provider. StaticModelProviderName registers it once, and every later
 * lookup returns the same object. Its task context holds exactly the nine spec parameters, its
 * vocabulary ids are list positions, and its network shapes fit the two embedding spaces, bigrams
 * (space 0) and chars (space 1).
 */
#include "nlp/tovi/components/segmentation/mobile/static-model-provider.h"

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "nlp/tovi/components/segmentation/mobile/built-in-model-data.h"

namespace nlp_tovi {
namespace mobile {
namespace segmenter {
namespace {

// Every test goes through StaticModelProviderName, so whichever test runs first triggers the
// one-time registration and the others find the same provider.
const ModelProvider& BuiltIn() {
  const std::string name = StaticModelProviderName();
  EXPECT_EQ("model-provider-from-static-data", name);
  const ModelProvider* provider = GetModelProvider(name);
  EXPECT_NE(nullptr, provider);
  return *provider;
}

TEST(StaticModelProviderTest, BuiltOnceAndRegistered) {
  const ModelProvider* first = &BuiltIn();
  EXPECT_EQ(first, &BuiltIn());
  // A second provider under the same name is refused; the first stays.
  EXPECT_FALSE(RegisterModelProvider("model-provider-from-static-data",
                                     new ModelProviderFromStaticData()));
  EXPECT_EQ(first, GetModelProvider("model-provider-from-static-data"));
}

TEST(StaticModelProviderTest, ContextHoldsTheNineParameters) {
  const TaskContext& context = *BuiltIn().GetTaskContext();
  std::set<std::string> names;
  for (const auto& parameter : context.parameters()) names.insert(parameter.first);
  EXPECT_EQ((std::set<std::string>{"bin_segmenter_embedding_dims", "bin_segmenter_embedding_names",
                                   "bin_segmenter_features",
                                   "bin_segmenter_features_predicate_maps", "language",
                                   "quirel_feature_syntax_version", "space_as_unk",
                                   "use_embedding_network", "document_analyzer"}),
            names);
  // The names and dimensions pair up in order: space 0 is bigrams with 16 columns and space 1 is
  // chars with 32, as embedding_num_cols confirms below.
  EXPECT_EQ("16;32", context.GetParameter("bin_segmenter_embedding_dims", ""));
  EXPECT_EQ("bigrams;chars", context.GetParameter("bin_segmenter_embedding_names", ""));
  EXPECT_EQ("zh", context.GetParameter("language", ""));
  EXPECT_TRUE(context.inputs().empty());
}

TEST(StaticModelProviderTest, VocabulariesAndShapes) {
  const ModelProvider& provider = BuiltIn();
  const Vocabulary& chars = provider.GetCharVocabulary();
  const Vocabulary& bigrams = provider.GetBigramVocabulary();
  ASSERT_EQ(6000u, chars.size());
  ASSERT_EQ(15000u, bigrams.size());
  EXPECT_EQ(0, chars.at("，"));
  EXPECT_EQ(0, bigrams.at("中国"));
  // Ids are the list positions.
  std::set<int> ids;
  for (const auto& entry : chars) ids.insert(entry.second);
  EXPECT_EQ(0, *ids.begin());
  EXPECT_EQ(5999, *ids.rbegin());
  EXPECT_EQ(6000u, ids.size());

  const EmbeddingNetworkParams& params = *provider.GetNNParams();
  EXPECT_TRUE(params.is_valid());
  ASSERT_EQ(2, params.embeddings_size());
  // Each space has more rows than its vocabulary has entries: 15002 = 15000 + 2 for bigrams and
  // 6003 = 6000 + 3 for chars.
  EXPECT_EQ(15002, params.embedding_num_rows(0));
  EXPECT_EQ(6003, params.embedding_num_rows(1));
  EXPECT_EQ(16, params.embedding_num_cols(0));
  EXPECT_EQ(32, params.embedding_num_cols(1));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(QuantizationType::UINT8, params.embeddings_quant_type(i));
    EXPECT_EQ(QuantizationType::NONE, params.hidden_weights_quant_type(i));
    EXPECT_EQ(256, params.hidden_num_cols(i));
    EXPECT_EQ(256, params.hidden_bias_num_rows(i));
    EXPECT_EQ(1, params.hidden_bias_num_cols(i));
  }
  // The first hidden layer takes the concatenated embeddings: 4 bigram features × 16 + 7 char
  // features × 32 = 64 + 224 = 288 rows. The second layer maps 256 to 256.
  EXPECT_EQ(288, params.hidden_num_rows(0));
  EXPECT_EQ(256, params.hidden_num_rows(1));
  EXPECT_EQ(1, params.softmax_size());
  EXPECT_EQ(256, params.softmax_rows(0));
  // The softmax maps the 256 hidden units to two output labels.
  EXPECT_EQ(2, params.softmax_cols(0));
  EXPECT_EQ(2, params.softmax_bias_rows(0));
  EXPECT_EQ(4, params.embedding_num_features(0));
  EXPECT_EQ(7, params.embedding_num_features(1));
  EXPECT_FALSE(params.has_network_flag());
  // The first scale of space 0 sits right after the four counts.
  EXPECT_EQ(kSegmenterModelBlock + 16,
            reinterpret_cast<const uint8_t*>(params.embeddings_quant_scale(0)));
}

}  // namespace
}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi
