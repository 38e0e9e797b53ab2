#include "nlp/lexmora/vesk/decoder/offline_decoder_base.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preprocessor.h"

namespace {

using translating::offline::DecodeOut;

TEST(OfflineDecoderBaseTest, ProjectsPieceAttentionOntoWords) {
  // Rows per source piece plus the end-marker row, which is never read.
  const std::vector<std::string> source = {"\u2581new", "york", "\u2581city"};
  DecodeOut before;
  before.tokens = {"\u2581a", "b"};
  before.align_prob = {{0.1f, 0.4f}, {0.2f, 0.3f}, {0.3f, 0.2f}, {0.4f, 0.1f}};
  std::vector<std::string> words;
  DecodeOut after;
  ASSERT_TRUE(OfflineDecoderBase::ProjectAlignment(source, before, &words, &after));
  EXPECT_EQ(words, (std::vector<std::string>{"newyork", "city"}));
  EXPECT_EQ(after.tokens, (std::vector<std::string>{"ab"}));
  ASSERT_EQ(after.align_prob.size(), 2u);
  ASSERT_EQ(after.align_prob[0].size(), 1u);
  // Rows 0 and 1, columns 0 and 1: (0.1 + 0.4 + 0.2 + 0.3) / 2 = 0.5.
  EXPECT_FLOAT_EQ(after.align_prob[0][0], 0.5f);
  // Only row 2 belongs to "city": (0.3 + 0.2) / 2 = 0.25.
  EXPECT_FLOAT_EQ(after.align_prob[1][0], 0.25f);
}

TEST(OfflineDecoderBaseTest, EmptySidesGiveEmptyRowsOrNoRows) {
  DecodeOut before;
  before.align_prob = {{}, {}};
  std::vector<std::string> words;
  DecodeOut after;
  ASSERT_TRUE(OfflineDecoderBase::ProjectAlignment({"\u2581x", "\u2581y"}, before, &words, &after));
  // With no target pieces, each source word still gets a row, but the row is empty.
  EXPECT_EQ(after.align_prob, (std::vector<std::vector<float>>{{}, {}}));

  before.tokens = {"\u2581a"};
  before.align_prob = {{1.0f}};
  // With no source words there are no rows, whatever the target side holds.
  ASSERT_TRUE(OfflineDecoderBase::ProjectAlignment({}, before, &words, &after));
  EXPECT_TRUE(words.empty());
  EXPECT_TRUE(after.align_prob.empty());
}

TEST(OfflineDecoderBaseTest, RefusesMatricesThatDoNotCoverThePieces) {
  // The outputs start out non-empty, which shows that a refused call clears them.
  std::vector<std::string> words = {"stale"};
  DecodeOut after;
  after.tokens = {"stale"};
  DecodeOut before;
  before.tokens = {"\u2581a", "b"};
  // Too few rows.
  before.align_prob = {{0.5f, 0.5f}};
  EXPECT_FALSE(OfflineDecoderBase::ProjectAlignment({"\u2581x", "\u2581y"}, before, &words, &after));
  EXPECT_TRUE(words.empty());
  EXPECT_TRUE(after.tokens.empty());
  // A used row narrower than the target pieces.
  before.align_prob = {{0.5f, 0.5f}, {0.5f}, {}};
  EXPECT_FALSE(OfflineDecoderBase::ProjectAlignment({"\u2581x", "\u2581y"}, before, &words, &after));
}

TEST(OfflineDecoderBaseTest, WordpiecesToTextJoinsPiecesIntoWords) {
  EXPECT_EQ(OfflineDecoderBase::WordpiecesToText("\u2581hel lo \u2581world"), "hello world");
}

TEST(OfflineDecoderBaseTest, PostprocessUnknownLanguageIsByteForByte) {
  EXPECT_EQ(OfflineDecoderBase::Postprocess(26, "src", "a\tb  c "), "a\tb  c ");
}

TEST(OfflineDecoderBaseTest, PreprocessRunsTheTodoList) {
  std::string error;
  auto pp = ExtendedPreprocessor::Create("PreprocLowercaser/lc:activate_languages=", "", &error);
  ASSERT_NE(pp, nullptr) << error;
  EXPECT_EQ(OfflineDecoderBase::Preprocess(pp.get(), 0, "lc", "Hello World"), "hello world");
}

}  // namespace
