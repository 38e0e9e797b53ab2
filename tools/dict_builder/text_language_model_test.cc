// The language model estimated from text: tokens, and probabilities that
// form a distribution over the vocabulary after every history once the
// back-off costs are applied.
#include "tools/dict_builder/text_language_model.h"

#include <cmath>
#include <map>
#include <set>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace translating::dict_builder {
namespace {

using ::testing::ElementsAre;

TEST(TextLanguageModelTest, PunctuationAtTokenEdgesIsSplitOff) {
  EXPECT_THAT(TokenizeSentence("  Hello, \"world\"!  don't (stop)."),
              ElementsAre("Hello", ",", "\"", "world", "\"", "!", "don't", "(", "stop", ")",
                          "."));
  EXPECT_THAT(TokenizeSentence(" \t "), ElementsAre());
}

using Model = std::map<std::vector<std::string>, nlp::fixtures::NgramEntry>;

// p(w | h) by backing off through the model, as the decoder reads it.
double Probability(const Model& m, std::vector<std::string> h, const std::string& w) {
  // Tries h followed by w, then drops the oldest word of h, adding the back-off cost of h when h
  // is an entry; an absent history adds nothing. A word unseen even as a unigram takes the <unk>
  // cost.
  double backoff = 0;
  for (;;) {
    std::vector<std::string> key = h;
    key.push_back(w);
    auto it = m.find(key);
    if (it != m.end()) return std::pow(10.0, -(it->second.cost + backoff));
    if (h.empty()) return std::pow(10.0, -(m.at({"<unk>"}).cost + backoff));
    auto hist = m.find(h);
    if (hist != m.end()) backoff += hist->second.backoff;
    h.erase(h.begin());
  }
}

TEST(TextLanguageModelTest, EveryHistorySumsToOne) {
  std::vector<nlp::fixtures::NgramEntry> entries;
  TextLmReport report;
  std::string error;
  ASSERT_TRUE(EstimateLanguageModel(
      "The cat sat on the mat.\nthe dog sat.\n\nA cat and a dog sat on a mat.\nthe cat\n",
      "text", 3, {"the", "a"}, "en", &entries, &report, &error))
      << error;
  EXPECT_EQ(report.sentences, 4u);
  // 7 + 4 + 10 + 2: punctuation marks count as tokens, the blank line and the piece after the last
  // newline are no sentences, and <s> and </s> are not tokens.
  EXPECT_EQ(report.tokens, 23u);
  Model model;
  // </s> and <unk> are outcomes and <s> is not, since it is never predicted, so the sum runs over
  // the words the model can predict.
  std::set<std::string> vocab = {"</s>"};
  for (const auto& e : entries) {
    model[e.words] = e;
    if (e.words.size() == 1 && e.words[0] != "<s>") vocab.insert(e.words[0]);
  }
  // Sentence-initial "The" and "A" became "the" and "a": only the
  // lower-case forms are target words.
  EXPECT_EQ(model.count({"The"}), 0u);
  EXPECT_EQ(model.count({"A"}), 0u);
  // Some histories never occur in the text, such as "dog the"; their probabilities come wholly
  // from backing off.
  for (const std::vector<std::string>& h :
       std::vector<std::vector<std::string>>{{}, {"<s>"}, {"the"}, {"sat"}, {"<s>", "the"},
                                             {"the", "cat"}, {"on", "a"}, {"dog", "the"}}) {
    double sum = 0;
    for (const std::string& w : vocab) sum += Probability(model, h, w);
    EXPECT_NEAR(sum, 1.0, 1e-5) << ::testing::PrintToString(h);
  }
  // Seen continuations are likelier than unseen ones.
  EXPECT_GT(Probability(model, {"the"}, "cat"), Probability(model, {"the"}, "on"));
}

TEST(TextLanguageModelTest, RefusesTextWithoutSentencesAndBadBytes) {
  std::vector<nlp::fixtures::NgramEntry> entries;
  TextLmReport report;
  std::string error;
  // Lines of blanks only yield no tokens, so no sentence is counted.
  EXPECT_FALSE(EstimateLanguageModel("\n \n", "t.txt", 3, {}, "en", &entries, &report, &error));
  EXPECT_EQ(error, "t.txt: no sentence to count");
  EXPECT_FALSE(EstimateLanguageModel("ok\nbad \xC3\n", "t.txt", 3, {}, "en", &entries, &report,
                                     &error));
  // 0xC3 opens a two-byte sequence but is followed by a newline; it is the fifth byte of its line,
  // so positions count from 1.
  EXPECT_THAT(error, ::testing::StartsWith("t.txt:2: not valid UTF-8 (byte 0xC3 at byte 5"));
}

TEST(TextLanguageModelTest, ByteOrderMarkIsNoPartOfTheFirstWord) {
  std::vector<nlp::fixtures::NgramEntry> plain, marked;
  TextLmReport report;
  std::string error;
  ASSERT_TRUE(EstimateLanguageModel("the cat sat\nthe dog\n", "t.txt", 2, {}, "en", &plain,
                                    &report, &error)) << error;
  ASSERT_TRUE(EstimateLanguageModel("\xEF\xBB\xBFthe cat sat\nthe dog\n", "t.txt", 2, {}, "en",
                                    &marked, &report, &error)) << error;
  // Element-wise comparison relies on the entries being sorted, and the costs must match exactly,
  // not just closely.
  ASSERT_EQ(plain.size(), marked.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].words, marked[i].words);
    EXPECT_EQ(plain[i].cost, marked[i].cost);
  }
}

}  // namespace
}  // namespace translating::dict_builder
