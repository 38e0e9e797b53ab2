// The trained English-to-Spanish model in data/en_es_small: the library's
// word-piece encoder and greedy decoder reproduce what the trainer's replica
// of the quantised network produced on the held-out sentences.
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/numbers.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_validator.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_batch_decoder_eigen.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/decoder_fixture.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_vocab_check.h"

namespace morva_nmt {
namespace {

const std::string kDir = std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small";

// Below this top-two logit margin (in logit units) the trainer's float32
// replica and the library may round one activation differently and so
// choose differently.
constexpr double kTinyMargin = 0.05;

struct HeldOut {
  std::string source;     // words
  std::string pieces;     // the trainer's source pieces
  std::string reference;  // the rendered Spanish
  std::string output;     // the trainer's greedy pieces
  double margin = 0;      // smallest top-two logit margin over its steps
  std::string attended;   // the most attended source row of each output piece
};

std::vector<HeldOut> ReadHeldOut() {
  std::ifstream in(kDir + "/heldout.tsv");
  std::vector<HeldOut> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f = absl::StrSplit(line, '\t');
    if (f.size() != 6) {
      ADD_FAILURE() << "bad held-out line: " << line;
      continue;
    }
    HeldOut row{f[0], f[1], f[2], f[3], 0, f[5]};
    EXPECT_TRUE(absl::SimpleAtod(f[4], &row.margin)) << line;
    rows.push_back(row);
  }
  return rows;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TrainedModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = fixtures::LoadModelDir(kDir);
    ASSERT_NE(fixture_, nullptr);
    held_out_ = ReadHeldOut();
    ASSERT_GE(held_out_.size(), 50u);
  }
  std::unique_ptr<fixtures::DecoderFixture> fixture_;
  std::vector<HeldOut> held_out_;
};

TEST_F(TrainedModelTest, ArtefactsPassTheLoadChecks) {
  std::string error;
  EXPECT_TRUE(ValidateNmtModel(fixture_->spec, &error)) << error;
  EXPECT_TRUE(ValidateNmtWordPieces(ReadFile(kDir + "/src_wordpiece_model.pb"), fixture_->spec,
                                    &error))
      << error;
}

TEST_F(TrainedModelTest, EncoderCutsWordsAsTheTrainerDid) {
  WordpiecePreprocessor wordpieces;
  std::string error;
  ASSERT_TRUE(wordpieces.LoadFromPbStr(ReadFile(kDir + "/src_wordpiece_model.pb"), &error))
      << error;
  for (const HeldOut& row : held_out_) {
    std::vector<std::string> pieces;
    for (absl::string_view word : absl::StrSplit(row.source, ' ')) {
      ASSERT_TRUE(wordpieces.EncodeWord(std::string(word), &pieces));
    }
    EXPECT_EQ(absl::StrJoin(pieces, " "), row.pieces) << row.source;
  }
}

TEST_F(TrainedModelTest, GreedyOutputsMatchTheTrainer) {
  OfflineBatchDecoderEigen decoder(fixture_->spec);
  std::vector<std::string> inputs;
  for (const HeldOut& row : held_out_) inputs.push_back(row.pieces);
  DecodeOuts outs;
  decoder.Decode(inputs, nullptr, &outs);
  ASSERT_EQ(outs.size(), held_out_.size());

  int same = 0, close_calls = 0, exact = 0;
  for (size_t i = 0; i < outs.size(); ++i) {
    const HeldOut& row = held_out_[i];
    const std::string output = absl::StrJoin(outs[i]->tokens, " ");
    if (output == row.output) {
      ++same;
    } else {
      ++close_calls;
      EXPECT_LT(row.margin, kTinyMargin)
          << row.source << ": library '" << output << "', trainer '" << row.output << "'";
    }
    exact += JoinWordpieces(outs[i]->tokens) == row.reference;
    // The alignment rows are in input order: each piece's most attended row
    // is the one the trainer saw.
    if (output == row.output) {
      std::vector<std::string> attended;
      for (size_t k = 0; k < outs[i]->tokens.size(); ++k) {
        size_t best = 0;
        for (size_t r = 1; r < outs[i]->align_prob.size(); ++r) {
          if (outs[i]->align_prob[r][k] > outs[i]->align_prob[best][k]) best = r;
        }
        attended.push_back(std::to_string(best));
      }
      EXPECT_EQ(absl::StrJoin(attended, " "), row.attended) << row.source;
    }
    // One row per source piece plus "</s>"; each output piece's attention
    // sums to one over them.
    ASSERT_EQ(outs[i]->align_prob.size(), SplitSourcePieces(row.pieces).size() + 1);
    for (size_t k = 0; k < outs[i]->tokens.size(); ++k) {
      double sum = 0;
      for (const auto& r : outs[i]->align_prob) sum += r[k];
      EXPECT_NEAR(sum, 1.0, 1e-4) << row.source;
    }
  }
  std::cout << "held-out sentences " << outs.size() << ", same as the trainer " << same
            << ", different at a tiny margin " << close_calls << ", exact translations "
            << exact << "\n";
  EXPECT_GE(same, 50);
  EXPECT_LE(close_calls * 20, static_cast<int>(outs.size()));  // at most 5%
  RecordProperty("exact_translations", exact);
  RecordProperty("held_out", static_cast<int>(outs.size()));
}

TEST_F(TrainedModelTest, BatchedSentencesFinishingAtDifferentStepsKeepTheirOutputs) {
  OfflineBatchDecoderEigen decoder(fixture_->spec);
  const OfflineGreedyDecoderEigen& greedy = decoder.greedy_decoder();
  std::vector<std::vector<std::string>> words;
  for (size_t i = 0; i < 16; ++i) words.push_back(PrepareSourceWords(held_out_[i].pieces));
  DecodeOuts together;
  greedy.DecodeWordLists(words, &together);
  std::vector<size_t> lengths;
  for (size_t i = 0; i < words.size(); ++i) {
    DecodeOuts alone;
    greedy.DecodeWordLists({words[i]}, &alone);
    EXPECT_EQ(together[i]->tokens, alone[0]->tokens) << held_out_[i].source;
    lengths.push_back(together[i]->tokens.size());
  }
  EXPECT_NE(*std::min_element(lengths.begin(), lengths.end()),
            *std::max_element(lengths.begin(), lengths.end()));
}

}  // namespace
}  // namespace morva_nmt
