// Word-boundary precision, recall and F1 of the built-in model on the
// held-out sets in testdata/ (one sentence per line, gold words separated by
// one space; see testdata/PROVENANCE), side by side with ICU's word
// BreakIterator on the same unspaced text.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "nlp/tovi/components/segmentation/mobile/binary-segmenter.h"
#include "unicode/brkiter.h"
#include "unicode/utext.h"

namespace nlp_tovi {
namespace mobile {
namespace {

struct Counts {
  long true_positives = 0;
  long predicted = 0;
  long gold = 0;
  double precision() const { return predicted ? double(true_positives) / predicted : 0; }
  double recall() const { return gold ? double(true_positives) / gold : 0; }
  double f1() const {
    const double p = precision(), r = recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0;
  }
  void Add(const std::set<int>& gold_set, const std::set<int>& predicted_set) {
    gold += gold_set.size();
    predicted += predicted_set.size();
    for (int b : predicted_set) true_positives += gold_set.count(b);
  }
};

// Inner boundaries (byte offsets strictly inside the text).
std::set<int> ModelBoundaries(const SegmenterInterface& segmenter, const std::string& text) {
  std::vector<Token*> tokens;
  segmenter.Segment(text, &tokens);
  std::set<int> boundaries;
  for (Token* token : tokens) {
    if (token->start() > 0) boundaries.insert(token->start());
    delete token;
  }
  return boundaries;
}

std::set<int> IcuBoundaries(icu::BreakIterator* iterator, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  iterator->setText(utext, status);
  std::set<int> boundaries;
  for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next()) {
    if (b > 0 && b < static_cast<int32_t>(text.size())) boundaries.insert(b);
  }
  utext_close(utext);
  return boundaries;
}

struct Result {
  Counts model, icu;
  int sentences = 0;
};

// `set` names testdata/<set>.txt; `language` picks ICU's locale.
Result Evaluate(const std::string& set, const std::string& language) {
  const char* root = std::getenv("LV_SOURCE_DIR");
  const std::string path = std::string(root ? root : ".") +
                           "/nlp/tovi/components/segmentation/mobile/testdata/" + set + ".txt";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  static const SegmenterForTranslate* const segmenter = new SegmenterForTranslate();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> icu(
      icu::BreakIterator::createWordInstance(icu::Locale(language.c_str()), status));
  EXPECT_TRUE(U_SUCCESS(status));
  Result result;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::string text;
    std::set<int> gold;
    for (absl::string_view word : absl::StrSplit(line, ' ', absl::SkipEmpty())) {
      if (!text.empty()) gold.insert(static_cast<int>(text.size()));
      text.append(word.data(), word.size());
    }
    result.model.Add(gold, ModelBoundaries(*segmenter, text));
    result.icu.Add(gold, IcuBoundaries(icu.get(), text));
    ++result.sentences;
  }
  std::cout << absl::StrFormat(
      "%s (%d sentences, %ld boundaries): model P %.4f R %.4f F1 %.4f | ICU P %.4f R %.4f F1 "
      "%.4f\n",
      set, result.sentences, result.model.gold, result.model.precision(),
      result.model.recall(), result.model.f1(), result.icu.precision(), result.icu.recall(),
      result.icu.f1());
  return result;
}

TEST(SegmenterEvaluationTest, HeldOutBoundaryF1) {
  // Floors just under what the committed model reaches (zh 0.944, ja 0.974,
  // ko 0.951, th 0.946; th-text 0.845). The aim is 0.90 for Chinese and
  // Japanese and 0.85 for Korean and Thai. "th-text" is real text with silver
  // boundaries from another segmenter (testdata/PROVENANCE.th-text).
  struct Case {
    const char* set;
    const char* language;
    double min_f1;
  } cases[] = {
      {"zh", "zh", 0.94}, {"ja", "ja", 0.97}, {"ko", "ko", 0.945},
      {"th", "th", 0.94}, {"th-text", "th", 0.84},
  };
  for (const Case& c : cases) {
    const Result result = Evaluate(c.set, c.language);
    EXPECT_GT(result.sentences, 0) << c.set;
    EXPECT_GE(result.model.f1(), c.min_f1) << c.set;
  }
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
