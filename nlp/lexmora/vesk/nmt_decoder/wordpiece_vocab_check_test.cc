/*
 * Checks ValidateNmtWordPieces against one good model with its vocabulary, then against each way
 * the two can disagree, matching only a part of each reason.
 */
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_vocab_check.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"

namespace morva_nmt {
namespace {

using ::testing::HasSubstr;

constexpr char kBow[] = "\xE2\x96\x81";

struct Case {
  const char* name;
  std::string model;
  std::string vocab;
  const char* error;  // nullptr: fits
};

TEST(ValidateNmtWordPiecesTest, ModelAndVocabularyMustAgree) {
  fixtures::WordPieceModelParts good = fixtures::MarkedModel({"a", "b"});
  fixtures::AddMerge(&good, kBow, "a", 4);  // "▁a"
  // The vocabulary has three entries before the pieces, then ▁, a, b and the merged ▁a. The
  // unknown mark is absent, and the pair still fits.
  const std::string full = std::string("<s>\n</s>\n<unk>\n") + kBow + "\na\nb\n" + kBow + "a\n";

  fixtures::WordPieceModelParts unit_without_symbol = good;
  // A unit with no symbol fails the model load itself, so the reason carries the model prefix.
  unit_without_symbol.units.emplace_back("c", 9);

  fixtures::WordPieceModelParts one_mark = fixtures::MarkedModel({"a"});
  // Dropping the second symbol removes the unknown mark, so the mark count fails.
  one_mark.symbols.erase(one_mark.symbols.begin() + 1);  // no unknown mark

  const Case cases[] = {
      {"fits", fixtures::SerializeWordPieceModel(good), full, nullptr},
      {"merged piece missing", fixtures::SerializeWordPieceModel(good),
       std::string("<s>\n</s>\n<unk>\n") + kBow + "\na\nb\n", "'\xE2\x96\x81" "a'"},
      {"unit piece missing", fixtures::SerializeWordPieceModel(good),
       std::string("<s>\n</s>\n<unk>\n") + kBow + "\na\n" + kBow + "a\n", "'b'"},
      {"unit without symbol", fixtures::SerializeWordPieceModel(unit_without_symbol), full,
       "word-piece model: "},
      {"marks missing", fixtures::SerializeWordPieceModel(one_mark), full, "word-piece model: "},
      {"not a model", "\xFF\xFF garbage", full, "word-piece model: "},
      {"bad vocabulary", fixtures::SerializeWordPieceModel(good), "<s>\n</s>\n", "-1 != unk_id_"},
  };
  for (const Case& c : cases) {
    GreedyDecoderSpec spec;
    spec.src_vocab_data = c.vocab.data();
    spec.src_vocab_size = c.vocab.size();
    std::string error;
    // False for any failure, and true only for the fitting case.
    EXPECT_EQ(ValidateNmtWordPieces(c.model, spec, &error), c.error == nullptr) << c.name;
    if (c.error != nullptr) {
      EXPECT_THAT(error, HasSubstr(c.error)) << c.name;
    }
  }
}

}  // namespace
}  // namespace morva_nmt
