// Word-boundary precision, recall and F1 of the built-in model on the
// held-out sets in testdata/ (one sentence per line, gold words separated by
// one space; see testdata/PROVENANCE*), measured three ways on the same
// unspaced text: the library's segmenter alone, the full tokeniser
// (UniversalPreprocessor2 with the default todo, whose "segment" step runs
// the same model) and ICU's word BreakIterator.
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
#include "i18n/languages/language_enum.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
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

std::set<int> TokeniserBoundaries(int language, const std::string& text) {
  using nlp::universal_preprocessor::UniversalPreprocessor2;
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  static const std::string* const todo =
      new std::string(upp->AvailableTodo(UniversalPreprocessor2::GetDefaultTodo()));
  std::vector<nlp::universal_preprocessor::UniversalPreprocToken> tokens;
  upp->ProcessText(language, *todo, text, &tokens);
  std::set<int> boundaries;
  for (const auto& token : tokens) {
    for (int b : {token.begin, token.end}) {
      if (b > 0 && b < static_cast<int>(text.size())) boundaries.insert(b);
    }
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
  Counts model, tokeniser, icu;
  int sentences = 0;
};

// `set` names testdata/<set>.txt; `language` picks ICU's locale and
// `language_code` is the tokeniser's language. The tokeniser is measured
// only when `with_tokeniser` (it adds the cost of a second pass).
Result Evaluate(const std::string& set, const std::string& language, int language_code,
                bool with_tokeniser) {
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
    if (with_tokeniser) result.tokeniser.Add(gold, TokeniserBoundaries(language_code, text));
    result.icu.Add(gold, IcuBoundaries(icu.get(), text));
    ++result.sentences;
  }
  std::cout << absl::StrFormat("%s (%d sentences, %ld boundaries), P / R / F1:\n", set,
                               result.sentences, result.model.gold);
  const std::pair<const char*, const Counts*> rows[] = {
      {"segmenter", &result.model}, {"tokeniser", &result.tokeniser}, {"ICU", &result.icu}};
  for (const auto& [name, counts] : rows) {
    if (counts->gold == 0) continue;  // not measured
    std::cout << absl::StrFormat("  %-9s %.4f %.4f %.4f\n", name, counts->precision(),
                                 counts->recall(), counts->f1());
  }
  return result;
}

TEST(SegmenterEvaluationTest, HeldOutBoundaryF1) {
  // Floors just under what the committed model reaches (see model/README);
  // the tokeniser is measured on the real-text sets.
  // "zh", "ja", "ko" and "th" are generated from word lists
  // (testdata/PROVENANCE); "th-text", "zh-text", "ja-text" and "th-text2" are
  // real text with silver boundaries from dictionary-based analysers
  // (testdata/PROVENANCE.th-text, testdata/PROVENANCE.text).
  using namespace i18n::languages;
  struct Case {
    const char* set;
    const char* locale;
    int language;
    double min_segmenter_f1;
    double min_tokeniser_f1;
  } cases[] = {
      {"zh", "zh", CHINESE, 0.94, 0.0},           {"ja", "ja", JAPANESE, 0.965, 0.0},
      {"ko", "ko", KOREAN, 0.945, 0.0},           {"th", "th", THAI, 0.935, 0.0},
      {"th-text", "th", THAI, 0.95, 0.95},        {"zh-text", "zh", CHINESE, 0.96, 0.96},
      {"ja-text", "ja", JAPANESE, 0.965, 0.965},  {"th-text2", "th", THAI, 0.93, 0.93},
  };
  for (const Case& c : cases) {
    const Result result = Evaluate(c.set, c.locale, c.language, c.min_tokeniser_f1 > 0);
    EXPECT_GT(result.sentences, 0) << c.set;
    EXPECT_GE(result.model.f1(), c.min_segmenter_f1) << c.set;
    EXPECT_GE(result.tokeniser.f1(), c.min_tokeniser_f1) << c.set;
    // On real text the full tokeniser is to split at least as well as ICU.
    if (c.min_tokeniser_f1 > 0) EXPECT_GE(result.tokeniser.f1(), result.icu.f1()) << c.set;
  }
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
