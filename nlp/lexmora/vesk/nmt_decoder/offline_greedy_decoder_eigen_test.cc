#include "nlp/lexmora/vesk/nmt_decoder/offline_greedy_decoder_eigen.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/source_pieces.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/decoder_fixture.h"

namespace morva_nmt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Ids: 0 <s>, 1 </s>, 2 <unk>, 3 "▁a", 4 "b", 5 "c", 6 "d", 7 "e".
constexpr int kV = 8;
const char kVocab[] = "<s>\n</s>\n<unk>\n\xE2\x96\x81" "a\nb\nc\nd\ne\n";

std::unique_ptr<fixtures::DecoderFixture> BiasFixture(std::vector<float> biases,
                                                      float factor = 2.0f) {
  fixtures::ModelShape shape;
  shape.n = 4;
  shape.s = kV;
  shape.v = kV;
  return fixtures::MakeDecoderFixture(fixtures::ZeroPointModel(shape, biases), 4, kV, kV,
                                      kVocab, "", factor);
}

std::vector<float> BiasOn(std::vector<int> ids) {
  std::vector<float> biases(kV, 0.0f);
  for (int id : ids) biases[id] = 1.5f;
  return biases;
}

TEST(PrepareSourceWordsTest, SplitsReversesAndEndsWithEndMarker) {
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"a b </s>", {"b", "a", "</s>"}},
      {"  a  b ", {"b", "a", "</s>"}},
      {"a \t b", {"b", "a", "</s>"}},  // a piece of white space only is dropped
      {"a\tb c", {"c", "a\tb", "</s>"}},  // pieces are not trimmed
      {"a </s> b", {"b", "</s>", "a", "</s>"}},  // only a last "</s>" goes
      {"", {"</s>"}},
      {"</s>", {"</s>"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrepareSourceWords(c.line), c.words) << c.line;
    // The shared splitter gives the input-order pieces the rows stand for.
    std::vector<std::string> pieces(c.words.rbegin() + 1, c.words.rend());
    EXPECT_EQ(SplitSourcePieces(c.line), pieces) << c.line;
  }
}

TEST(CutSourceLineTest, PartsEndWhereWordsBeginAndCoverEveryPiece) {
  // "_" stands for the begin-of-word mark U+2581.
  const struct {
    const char* line;
    size_t max_pieces;
    std::vector<std::string> parts;
  } cases[] = {
      {"", 3, {}},
      {"  \t ", 3, {}},
      {"_a b _c", 3, {"_a b _c"}},
      {"_a b _c </s>", 3, {"_a b _c"}},
      // Cut before the last word that begins within reach.
      {"_a b _c d _e f g", 3, {"_a b", "_c d", "_e f g"}},
      {"_a b _c d _e f g", 5, {"_a b _c d", "_e f g"}},
      // A word longer than the reach is cut inside it.
      {"_a b c d e f g", 3, {"_a b c", "d e f", "g"}},
      {"_a _b c d e f _g", 3, {"_a", "_b c d", "e f _g"}},
      // Blanks between pieces stay inside a part; none at its ends.
      {" _a  b \t _c d ", 2, {"_a  b", "_c d"}},
      {"_a _b", 0, {"_a", "_b"}},
  };
  for (const auto& c : cases) {
    const std::string line = absl::StrReplaceAll(c.line, {{"_", "\xE2\x96\x81"}});
    std::vector<std::string> parts;
    for (absl::string_view part : CutSourceLine(line, c.max_pieces)) {
      parts.push_back(absl::StrReplaceAll(part, {{"\xE2\x96\x81", "_"}}));
    }
    EXPECT_EQ(parts, c.parts) << c.line << " / " << c.max_pieces;
  }
}

TEST(MaxDecodeStepsTest, FactorFloorAndCap) {
  EXPECT_EQ(MaxDecodeSteps(3, 2.0f), 10);  // 6 is below the floor
  EXPECT_EQ(MaxDecodeSteps(5, 2.0f), 10);
  EXPECT_EQ(MaxDecodeSteps(20, 1.5f), 30);
  EXPECT_EQ(MaxDecodeSteps(7, 1.49f), 10);  // 10.43 truncated
  // 30 * 0.7f is 20.9999996 exactly but 21.0 once rounded to float.
  EXPECT_EQ(MaxDecodeSteps(30, 0.7f), 21);
  EXPECT_EQ(MaxDecodeSteps(100, 3e38f), kMaxDecodeSteps);  // beyond float range
  EXPECT_EQ(MaxDecodeSteps(1000000, 2.0f), kMaxDecodeSteps);
}

TEST(OfflineGreedyDecoderEigenTest, EndMarkerFirstGivesEmptyOutputAndEmptyRows) {
  auto f = BiasFixture(BiasOn({1}));
  OfflineGreedyDecoderEigen decoder(f->spec);
  DecodeOuts outs;
  outs.push_back(std::make_unique<translating::offline::DecodeOut>());
  outs.push_back(std::make_unique<translating::offline::DecodeOut>());
  outs.push_back(std::make_unique<translating::offline::DecodeOut>());
  decoder.Decode({"b c"}, &outs);  // old results are replaced
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_THAT(outs[0]->tokens, IsEmpty());
  ASSERT_EQ(outs[0]->align_prob.size(), 3u);  // b, c, </s>
  for (const auto& row : outs[0]->align_prob) EXPECT_THAT(row, IsEmpty());

  decoder.Decode({}, &outs);
  EXPECT_THAT(outs, IsEmpty());
}

TEST(OfflineGreedyDecoderEigenTest, NeverEndingSentenceStopsAtTheLimit) {
  const struct {
    int pieces;  // before "</s>"
    float factor;
    size_t tokens;
  } cases[] = {
      {2, 2.0f, 9},    // 3 ids: 6 steps, raised to 10
      {19, 1.5f, 29},  // 20 ids: 30 steps
      {1, 1e30f, kMaxDecodeSteps - 1},
  };
  for (const auto& c : cases) {
    auto f = BiasFixture(BiasOn({3}), c.factor);
    OfflineGreedyDecoderEigen decoder(f->spec);
    std::vector<std::string> words(c.pieces, "b");
    DecodeOuts outs;
    decoder.Decode({absl::StrJoin(words, " ")}, &outs);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0]->tokens.size(), c.tokens) << c.pieces;
    EXPECT_EQ(outs[0]->tokens.front(), "\xE2\x96\x81" "a");
    // With every weight at its zero point the attention is uniform.
    ASSERT_EQ(outs[0]->align_prob.size(), static_cast<size_t>(c.pieces + 1));
    for (const auto& row : outs[0]->align_prob) {
      ASSERT_EQ(row.size(), c.tokens);
      for (float p : row) EXPECT_FLOAT_EQ(p, 1.0f / (c.pieces + 1));
    }
  }
}

TEST(OfflineGreedyDecoderEigenTest, UnknownIdCopiesTheMostAttendedSourcePiece) {
  // Uniform attention picks the first encoder position: the last input
  // piece. Unknown source pieces become the unknown id and still come back.
  auto f = BiasFixture(BiasOn({2}));
  OfflineGreedyDecoderEigen decoder(f->spec);
  DecodeOuts outs;
  decoder.Decode({"b zebra quux", "c"}, &outs);
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0]->tokens, std::vector<std::string>(9, "quux"));
  EXPECT_EQ(outs[1]->tokens, std::vector<std::string>(9, "c"));
  // The shorter sentence attends only over its own two positions.
  EXPECT_FLOAT_EQ(outs[1]->align_prob[0][0], 0.5f);
  EXPECT_FLOAT_EQ(outs[1]->align_prob[1][0], 0.5f);
}

TEST(OfflineGreedyDecoderEigenTest, TiedLogitsPickTheLowerId) {
  auto f = BiasFixture(BiasOn({6, 4}));
  OfflineGreedyDecoderEigen decoder(f->spec);
  DecodeOuts outs;
  decoder.DecodeWordLists({{"c", "</s>"}}, &outs);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_THAT(outs[0]->tokens, ::testing::Each("b"));
}

TEST(OfflineGreedyDecoderEigenTest, SeparateTargetVocabulary) {
  // The target names ids differently; the network's target size is 8.
  auto f = BiasFixture(BiasOn({5}));
  f->trg_vocab = "<s>\n</s>\n<unk>\nt3\nt4\nt5\nt6\nt7\n";
  f->spec.trg_vocab_data = f->trg_vocab.data();
  f->spec.trg_vocab_size = f->trg_vocab.size();
  OfflineGreedyDecoderEigen decoder(f->spec);
  DecodeOuts outs;
  decoder.Decode({"b"}, &outs);
  ASSERT_EQ(outs.size(), 1u);
  ASSERT_FALSE(outs[0]->tokens.empty());
  EXPECT_EQ(outs[0]->tokens[0], "t5");
}

TEST(OfflineGreedyDecoderEigenDeathTest, UnusableSpecAndNullOutputAreFatal) {
  {
    auto f = BiasFixture(BiasOn({3}), 0.0f);
    EXPECT_DEATH(OfflineGreedyDecoderEigen decoder(f->spec), "0.0 < max_length_factor_");
  }
  {
    auto f = BiasFixture(BiasOn({3}));
    f->spec.trg_vocab_size = 5;  // bytes, without a target text
    EXPECT_DEATH(OfflineGreedyDecoderEigen decoder(f->spec), "trg_vocab");
  }
  {
    auto f = BiasFixture(BiasOn({3}));
    f->spec.src_vocab_data = nullptr;
    EXPECT_DEATH(OfflineGreedyDecoderEigen decoder(f->spec), "src_vocab_data != nullptr");
  }
  auto f = BiasFixture(BiasOn({3}));
  OfflineGreedyDecoderEigen decoder(f->spec);
  EXPECT_DEATH(decoder.Decode({"b"}, nullptr), "decode_outs");
}

}  // namespace
}  // namespace morva_nmt
