#include "nlp/tovi/components/segmentation/mobile/binary-segmenter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "absl/strings/str_replace.h"
#include "nlp/tovi/components/segmentation/mobile/model-provider.h"
#include "nlp/tovi/components/segmentation/mobile/segmenter-utils.h"
#include "nlp/tovi/components/segmentation/mobile/testing/crafted-model-provider.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Registers the crafted providers once.
void RegisterCrafted() {
  static const bool done = [] {
    // zh: 好 and 世 would split, 界 joins, 你 splits.
    segmenter::RegisterModelProvider(
        "crafted-zh", new fixtures::CraftedModelProvider(
                          {{"你", true}, {"好", true}, {"世", false}, {"界", false}}, "zh"));
    // en: every listed character splits.
    segmenter::RegisterModelProvider(
        "crafted-en",
        new fixtures::CraftedModelProvider(
            {{"d", true}, {"o", true}, {"n", true}, {"'", true}, {"t", true}, {"a", true},
             {"b", true}},
            "en"));
    return true;
  }();
  (void)done;
}

struct Word {
  std::string word;
  int start, end;
  bool operator==(const Word& o) const {
    return word == o.word && start == o.start && end == o.end;
  }
};
std::ostream& operator<<(std::ostream& os, const Word& w) {
  return os << w.word << "[" << w.start << "," << w.end << "]";
}

std::vector<Word> SegmentText(const SegmenterInterface& segmenter, const std::string& text) {
  std::vector<Token*> tokens = {new Token()};  // Segment deletes what was there
  segmenter.Segment(text, &tokens);
  std::vector<Word> words;
  for (Token* t : tokens) {
    words.push_back({t->word(), t->start(), t->end()});
    delete t;
  }
  return words;
}

TEST(BinarySegmenterTest, SpacesEndWordsAndTheNetworkDecidesTheRest) {
  RegisterCrafted();
  BinarySegmenter segmenter("crafted-zh");
  ASSERT_TRUE(segmenter.is_valid());
  // 好 splits by the network; 世 starts a word after the space whatever its
  // label (join); 界 joins.
  EXPECT_THAT(SegmentText(segmenter, "你好 世界"),
              ElementsAre(Word{"你", 0, 2}, Word{"好", 3, 5}, Word{"世界", 7, 12}));
  // Without the space 世 is asked and joins.
  EXPECT_THAT(SegmentText(segmenter, "你好世界"),
              ElementsAre(Word{"你", 0, 2}, Word{"好世界", 3, 11}));
  // Unknown characters score equal: they join.
  EXPECT_THAT(SegmentText(segmenter, "你xy"), ElementsAre(Word{"你xy", 0, 4}));
  EXPECT_THAT(SegmentText(segmenter, ""), IsEmpty());
  EXPECT_THAT(SegmentText(segmenter, " \t\xE3\x80\x80 "), IsEmpty());
  // Leading and repeated spaces.
  EXPECT_THAT(SegmentText(segmenter, "  你\n\n好 "), ElementsAre(Word{"你", 2, 4}, Word{"好", 7, 9}));
  // Invalid UTF-8 gives no words.
  EXPECT_THAT(SegmentText(segmenter, "你好\xE4"), IsEmpty());
}

TEST(BinarySegmenterTest, EnglishModelAsksOnlyNearPunctuation) {
  RegisterCrafted();
  BinarySegmenter segmenter("crafted-en");
  ASSERT_TRUE(segmenter.is_valid());
  EXPECT_THAT(SegmentText(segmenter, "ab"), ElementsAre(Word{"ab", 0, 1}));
  // Asked at n (apostrophe next), ' (punctuation) and t (after punctuation).
  EXPECT_THAT(SegmentText(segmenter, "don't"), ElementsAre(Word{"do", 0, 1}, Word{"n", 2, 2},
                                                   Word{"'", 3, 3}, Word{"t", 4, 4}));
}

TEST(BinarySegmenterTest, MissingProviderMakesAnInvalidSegmenter) {
  platform::ScopedAndroidLogCapture capture;
  BinarySegmenter segmenter("no-such-provider");
  EXPECT_FALSE(segmenter.is_valid());
  EXPECT_EQ(1, capture.CountContaining("Unable to get model provider no-such-provider"));
  EXPECT_THAT(SegmentText(segmenter, "你好"), IsEmpty());
  EXPECT_EQ(1, capture.CountContaining("Tokenize invoked on invalid tokenizer"));
}

TEST(SegmenterForTranslateTest, BuiltInModelCoversChineseText) {
  SegmenterForTranslate segmenter;
  ASSERT_TRUE(segmenter.is_valid());
  const std::string text = "我们在北京大学学习中文。";
  const std::vector<Word> words = SegmentText(segmenter, text);
  ASSERT_FALSE(words.empty());
  std::string joined;
  int next = 0;
  for (const Word& w : words) {
    EXPECT_EQ(next, w.start);
    EXPECT_EQ(text.substr(w.start, w.end - w.start + 1), w.word);
    next = w.end + 1;
    joined += w.word;
  }
  EXPECT_EQ(text, joined);
}

// Every sentence of every held-out set (testdata/*.txt, one sentence a line,
// words separated by spaces), joined as the segmenter sees it: every
// character scored by one pass over the sentence gets the label and, within
// float rounding, the scores of the network run for it alone.
TEST(EmbeddingNetworkClassifierTest, SentenceAtOnceMatchesPerCharacterOnHeldOutSets) {
  const SegmenterForTranslate built_in;
  const EmbeddingNetworkClassifier& classifier = built_in.classifier();
  ASSERT_TRUE(classifier.valid());
  const char* root = std::getenv("LV_SOURCE_DIR");
  const std::filesystem::path dir = std::filesystem::path(root ? root : ".") /
                                    "nlp/tovi/components/segmentation/mobile/testdata";
  std::vector<std::filesystem::path> sets;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".txt") sets.push_back(entry.path());
  }
  std::sort(sets.begin(), sets.end());
  ASSERT_FALSE(sets.empty()) << dir;
  std::vector<FeatureVector> features;
  std::vector<float> expected;
  for (const std::filesystem::path& set : sets) {
    std::ifstream in(set);
    std::string line;
    int characters = 0;
    while (std::getline(in, line)) {
      const std::string text = absl::StrReplaceAll(line, {{" ", ""}});
      Sentence sentence;
      segmenter::BuildCharSentence(text, &sentence);
      WorkspaceSet workspaces;
      classifier.Preprocess(&workspaces, &sentence);
      std::vector<int> indexes(sentence.token_size());
      for (int i = 0; i < sentence.token_size(); ++i) indexes[i] = i;
      BatchedEmbeddingNetwork::ScoreMatrix scores;
      std::vector<int> labels;
      classifier.ClassifyTokens(workspaces, sentence, indexes, &labels, &scores);
      ASSERT_EQ(scores.rows(), sentence.token_size());
      for (int i = 0; i < sentence.token_size(); ++i) {
        const int label = classifier.Classify(workspaces, sentence, i, &features, &expected);
        ASSERT_EQ(label, labels[i]) << set.filename() << ": " << text << " at " << i;
        ASSERT_EQ(static_cast<int>(expected.size()), scores.cols());
        for (int k = 0; k < scores.cols(); ++k) {
          ASSERT_NEAR(expected[k], scores(i, k), 1e-4f * (1.0f + std::fabs(expected[k])))
              << set.filename() << ": " << text << " at " << i;
        }
      }
      characters += sentence.token_size();
    }
    EXPECT_GT(characters, 0) << set;
  }
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
