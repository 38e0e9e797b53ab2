// Builder → reader round trips of whole language-model segments.
#include "nlp/prodlm/testing/lm_builder.h"

#include <cstring>
#include <string>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/common/internal/quantizer.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"

namespace nlp::fixtures {
namespace {

using nlp::fixtures::AlignedBuffer;

// Ids a..f of a toy vocabulary.
constexpr uint32_t A = 11, B = 12, C = 13, D = 14, E = 15, F = 16;

// Every stored bigram and trigram already has its shorter suffixes, so a suffix map needs no
// closure. The per-order maxima are 5, 2.5 and 0.75.
std::vector<IdNgram> ToyModel() {
  return {
      {{A}, 1.0f}, {{B}, 2.0f}, {{C}, 3.0f}, {{D}, 4.0f}, {{E}, 5.0f},
      {{A, B}, 0.5f}, {{B, C}, 1.5f}, {{C, D}, 2.5f},
      {{A, B, C}, 0.25f}, {{B, C, D}, 0.75f},
  };
}

// The value a reader should return: the cost encoded and decoded by the model's own quantizer.
float Expected(float cost, float max, int bits) {
  EqualSizeBinQuantizer quantizer;
  quantizer.Init(max, bits);
  return quantizer.Decode(quantizer.Encode(cost));
}

// The members are initialized in declaration order, so the buffer and the two output variables
// exist before lm's constructor writes into them.
struct LoadedModel {
  explicit LoadedModel(const std::string& segment, int padding_factor = 8)
      : buffer(segment),
        lm(buffer.data(), buffer.size(), padding_factor, &success, &consumed) {}
  AlignedBuffer buffer;
  bool success = false;
  uint64_t consumed = 0;
  ApproxMapLM lm;
};

TEST(LmBuilderTest, SegmentHeaderBytes) {
  LmBuildOptions options;
  std::string segment;
  LmBuildReport report;
  ASSERT_TRUE(BuildFromIds({{{A}, 1.0f}}, options, &segment, &report));
  // The 8 code bytes come first, then 1 << 32 as a little-endian u64.
  EXPECT_EQ(absl::BytesToHexString(segment.substr(0, 16)),
            "53414e444f4d3030" "0000000001000000");
  uint64_t metadata_size;
  memcpy(&metadata_size, segment.data() + 16, 8);
  ProdLMMetaData metadata;
  ASSERT_TRUE(metadata.ParseFromString(segment.substr(24, metadata_size)));
  EXPECT_EQ(metadata.maxorder(), 1);
  EXPECT_EQ(metadata.valuetype(), 4);
  ASSERT_EQ(metadata.nbits_size(), 1);
  EXPECT_EQ(metadata.maxvalue(0), 1.0f);
  uint32_t max_order;
  memcpy(&max_order, segment.data() + 24 + metadata_size, 4);
  EXPECT_EQ(max_order, 1u);
  // Rounds the end of the header up to a multiple of 8; for example, 65 becomes 72.
  const size_t map_start = (28 + metadata_size + 7) / 8 * 8;
  EXPECT_EQ(segment.substr(28 + metadata_size, map_start - 28 - metadata_size),
            std::string(map_start - 28 - metadata_size, '\0'));
  EXPECT_EQ(segment.substr(map_start, 8), "APPROX00");
}

TEST(LmBuilderTest, SegmentBytesUpToTheFirstTable) {
  // One unigram of cost 1.0 with the default options, worked out by hand.
  LmBuildOptions options;
  std::string segment;
  LmBuildReport report;
  ASSERT_TRUE(BuildFromIds({{{A}, 1.0f}}, options, &segment, &report));
  // Two hex digits per byte, so the comparison covers expected.size() / 2 bytes.
  const std::string expected =
      "53414e444f4d3030" "0000000001000000"  // file code, subtype 2^32
      "2500000000000000"                     // 37 bytes of metadata:
      "0801" "1004" "1808" "250000803f"      //   maxorder 1, valuetype 4, nbits 8, maxvalue 1.0
      "2d00000000" "3001"                    //   field 5 = 0, field 6 = 1 n-gram
      "9a0110" "081f" "1001"                 //   field 19: num_bits 31, mask_digits,
      "420a5468756d627072696e74"             //   fingerprint_function "Thumbprint"
      "01000000" "00000000000000"            // max order 1, pad(65)
      "415050524f583030"                     // "APPROX00"
      "0a000000" "0801" "1001" "1801"        // StructuredParams: max_key_len 1, reverse, affix,
      "2202100c" "0000"                      //   approx_params {error_rate_2: 12}, pad(14)
      "01000000" "01000000"                  // one table set, one value table
      "00000000" "00000000"                  // set index 0, pad(4)
      "01000000" "0100000000000000"          // explicit value table of one value:
      "ff00000000000000" "00000000"          //   code 255 (cost = max), pad(20)
      "01000000" "00000000"                  // one table, pad(4)
      "00000000" "00000000"                  // index 0, pad(4)
      "00000000" "02000000";                 // Bloomier filter, subtype 2
  ASSERT_GE(segment.size(), expected.size() / 2);
  EXPECT_EQ(absl::BytesToHexString(segment.substr(0, expected.size() / 2)), expected);
}

TEST(LmBuilderTest, QuantizerVectors) {
  // 5 / (10 / 3) = 1.5 bins, which rounds to code 2.
  EXPECT_EQ(QuantizeCost(5.0f, 10.0f, 2), 2u);
  EXPECT_EQ(QuantizeCost(-1.0f, 10.0f, 2), 0u);
  EXPECT_EQ(QuantizeCost(12.0f, 10.0f, 2), 3u);
  for (float cost : {0.1f, 1.7f, 3.3f, 9.99f}) {
    EqualSizeBinQuantizer quantizer;
    quantizer.Init(10.0f, 8);
    EXPECT_EQ(QuantizeCost(cost, 10.0f, 8), quantizer.Encode(cost));
  }
}

class LmRoundTripTest : public ::testing::TestWithParam<TableKind> {};

TEST_P(LmRoundTripTest, ExactLongestMatchAndBackOff) {
  LmBuildOptions options;
  options.map.tables.kind = GetParam();
  options.map.tables.fingerprint_bits = 14;
  options.map.tables.misassignment_bits = 12;
  std::string segment;
  LmBuildReport report;
  ASSERT_TRUE(BuildFromIds(ToyModel(), options, &segment, &report));
  EXPECT_EQ(report.max_order, 3);
  // Closure is 0 because the toy model is already closed under suffixes.
  EXPECT_EQ(report.closure_ngrams, 0u);
  LoadedModel model(segment);
  ASSERT_TRUE(model.success);
  // The loader accounts for every byte the builder wrote.
  EXPECT_EQ(model.consumed, segment.size());
  EXPECT_EQ(model.lm.FingerprintFunctionName(), "Thumbprint");
  const float max_by_order[] = {5.0f, 2.5f, 0.75f};
  for (const IdNgram& ngram : ToyModel()) {
    int nfound = -1;
    float value = -1;
    ASSERT_TRUE(model.lm.Lookup(ngram.ids.data(), ngram.ids.size(), &nfound, &value));
    EXPECT_EQ(nfound, static_cast<int>(ngram.ids.size()));
    EXPECT_EQ(value, Expected(ngram.cost, max_by_order[ngram.ids.size() - 1], 8));
  }
  // [D, B, C]: the trigram is absent, the bigram [B, C] is the longest match.
  const uint32_t backoff[] = {D, B, C};
  int nfound = -1;
  float value = 0;
  ASSERT_TRUE(model.lm.Lookup(backoff, 3, &nfound, &value));
  EXPECT_EQ(nfound, 2);
  EXPECT_EQ(value, Expected(1.5f, 2.5f, 8));
  // [E, A]: only the unigram [A] ends it.
  const uint32_t unigram_only[] = {E, A};
  ASSERT_TRUE(model.lm.Lookup(unigram_only, 2, &nfound, &value));
  EXPECT_EQ(nfound, 1);
  EXPECT_EQ(value, Expected(1.0f, 5.0f, 8));
  // An unknown last word: nothing matches.
  const uint32_t unknown[] = {A, B, F};
  // F is not in the model at all, so even the unigram fails and nfound is 0.
  EXPECT_FALSE(model.lm.Lookup(unknown, 3, &nfound, &value));
  EXPECT_EQ(nfound, 0);
  // Longer than the model's order: refused, nfound untouched.
  const uint32_t four[] = {A, A, B, C};
  nfound = 7;
  EXPECT_FALSE(model.lm.Lookup(four, 4, &nfound, &value));
  EXPECT_EQ(nfound, 7);
  EXPECT_FALSE(model.lm.Lookup(four, 0, &nfound, &value));
  EXPECT_EQ(nfound, 7);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, LmRoundTripTest,
                         ::testing::Values(TableKind::kBloomier1, TableKind::kBloomier2,
                                           TableKind::kBloomier3, TableKind::kBloomier4,
                                           TableKind::kUnary, TableKind::kTest));

TEST(LmBuilderTest, PaddingFactorOneAndPrefixDirection) {
  LmBuildOptions options;
  options.padding_factor = 1;
  // Direction 0 builds affixes by dropping the last id. The padding factor of 1 must also be given
  // to the loader.
  options.map.direction = 0;
  std::string segment;
  LmBuildReport report;
  ASSERT_TRUE(BuildFromIds(ToyModel(), options, &segment, &report));
  LoadedModel model(segment, 1);
  ASSERT_TRUE(model.success);
  EXPECT_EQ(model.consumed, segment.size());
  // A prefix map matches the first ids: [A, B, E] gives [A, B].
  const uint32_t ids[] = {A, B, E};
  int nfound = 0;
  float value = 0;
  ASSERT_TRUE(model.lm.Lookup(ids, 3, &nfound, &value));
  EXPECT_EQ(nfound, 2);
  EXPECT_EQ(value, Expected(0.5f, 2.5f, 8));
}

TEST(LmBuilderTest, ClosureAddsMissingSuffixesWithBackedOffCosts) {
  // Only the trigram and its history's unigrams: [B, C] and [C] are added,
  // [C] at the largest unigram cost, [B, C] at [C]'s cost plus B's back-off.
  std::vector<IdNgram> ngrams = {{{A}, 1.0f}, {{B}, 2.0f, 0.5f}, {{A, B, C}, 0.25f}};
  LmBuildOptions options;
  std::string segment;
  LmBuildReport report;
  ASSERT_TRUE(BuildFromIds(ngrams, options, &segment, &report));
  EXPECT_EQ(report.closure_ngrams, 2u);
  LoadedModel model(segment);
  ASSERT_TRUE(model.success);
  const uint32_t trigram[] = {A, B, C};
  int nfound = 0;
  float value = 0;
  ASSERT_TRUE(model.lm.Lookup(trigram, 3, &nfound, &value));
  EXPECT_EQ(nfound, 3);
  const uint32_t bigram[] = {B, C};
  ASSERT_TRUE(model.lm.Lookup(bigram, 2, &nfound, &value));
  EXPECT_EQ(nfound, 2);
  // 2.5 is also the largest bigram cost, so it decodes at the top code.
  EXPECT_EQ(value, Expected(2.5f, 2.5f, 8));
}

TEST(LmBuilderTest, ArpaModelAnswersThroughWordIds) {
  // "-99" for <s> takes 2.0, the largest unigram cost, which comes from "2019". The 5 + 3 lines
  // give 8 entries.
  const char kArpa[] =
      "\\data\\\n"
      "ngram 1=5\n"
      "ngram 2=3\n"
      "\n"
      "\\1-grams:\n"
      "-99\t<s>\t-0.3\n"
      "-1.0\t</s>\n"
      "-0.5\tthe\t-0.2\n"
      "-1.5\tcat\t-0.1\n"
      "-2.0\t2019\n"
      "\n"
      "\\2-grams:\n"
      "-0.3\t<s> the\n"
      "-0.7\tthe cat\n"
      "-0.9\tcat </s>\n"
      "\n"
      "\\end\\\n";
  std::vector<NgramEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseArpa(kArpa, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0].cost, 2.0f);  // "-99" takes the largest unigram cost
  LmBuildOptions options;
  // 16 bits keep the decoded costs within 1e-4 of the input.
  options.quantizer_bits = 16;
  std::string segment;
  LmBuildReport report;
  ASSERT_TRUE(BuildFromWords(entries, options, &segment, &report));
  LoadedModel model(segment);
  ASSERT_TRUE(model.success);
  // Ids are rebuilt from the vocabulary stored in the segment, so they match the builder's ids.
  WordIdSimpleFingerprintMap ids(model.lm.metadata().fingerprint_vocabinfo());
  const uint32_t the_cat[] = {ids.WordId("the"), ids.WordId("cat")};
  int nfound = 0;
  float value = 0;
  ASSERT_TRUE(model.lm.Lookup(the_cat, 2, &nfound, &value));
  EXPECT_EQ(nfound, 2);
  EXPECT_NEAR(value, 0.7f, 1e-4);
  // Digits are masked: "1984" finds the unigram "2019".
  const uint32_t year[] = {ids.WordId("1984")};
  ASSERT_TRUE(model.lm.Lookup(year, 1, &nfound, &value));
  EXPECT_NEAR(value, 2.0f, 1e-4);
  // <s> was given the fixed id 0.
  const uint32_t begin_the[] = {0, ids.WordId("the")};
  ASSERT_TRUE(model.lm.Lookup(begin_the, 2, &nfound, &value));
  EXPECT_EQ(nfound, 2);
  EXPECT_NEAR(value, 0.3f, 1e-4);
}

TEST(LmBuilderTest, InputErrors) {
  std::vector<NgramEntry> entries;
  std::string error;
  EXPECT_TRUE(ParseNgramList("# comment\nthe cat\t1.5\n\nthe\t0\n", &entries, &error));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].words, (std::vector<std::string>{"the", "cat"}));
  // No tab before the cost is an error, and so is the negative cost on the next line.
  EXPECT_FALSE(ParseNgramList("the cat 1.5\n", &entries, &error));
  EXPECT_FALSE(ParseNgramList("the\t-1\n", &entries, &error));
  EXPECT_FALSE(ParseArpa("\\data\\\nngram 1=2\n\\1-grams:\n-1\ta\n\\end\\\n", &entries,
                         &error));
  EXPECT_FALSE(ParseArpa("\\1-grams:\n-1\ta\n", &entries, &error));
  std::string segment;
  LmBuildReport report;
  // Empty input has no order, and a negative cost fails the input check.
  EXPECT_FALSE(BuildFromIds({}, LmBuildOptions(), &segment, &report));
  EXPECT_FALSE(BuildFromIds({{{A}, -1.0f}}, LmBuildOptions(), &segment, &report));
}

}  // namespace
}  // namespace nlp::fixtures
