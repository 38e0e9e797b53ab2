// Word segmentation throughput on unspaced Chinese and Thai text (the
// held-out sentences of nlp/tovi/components/segmentation/mobile/testdata):
// the built-in neural segmenter side by side with ICU's word BreakIterator
// over the same UTF-8 bytes through UText. Characters per second are
// reported per language.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_replace.h"
#include "benchmark/benchmark.h"
#include "nlp/tovi/components/segmentation/mobile/binary-segmenter.h"
#include "unicode/brkiter.h"
#include "unicode/locid.h"
#include "unicode/utext.h"

namespace {

enum Corpus { kChinese, kThai };
const char* const kLanguages[] = {"zh", "th"};

struct Text {
  std::vector<std::string> sentences;
  int64_t chars = 0;
};

const Text& Sentences(int corpus) {
  static Text* texts[2] = {nullptr, nullptr};
  if (texts[corpus] == nullptr) {
    auto* text = new Text();
    std::ifstream in(std::string(LV_SOURCE_ROOT) +
                     "/nlp/tovi/components/segmentation/mobile/testdata/" +
                     kLanguages[corpus] + ".txt");
    std::string line;
    while (std::getline(in, line)) {
      std::string joined = absl::StrReplaceAll(line, {{" ", ""}});
      for (unsigned char c : joined) text->chars += (c & 0xC0) != 0x80;
      text->sentences.push_back(std::move(joined));
    }
    texts[corpus] = text;
  }
  return *texts[corpus];
}

void BM_NeuralSegmenter(benchmark::State& state) {
  static const nlp_tovi::mobile::SegmenterForTranslate* const segmenter =
      new nlp_tovi::mobile::SegmenterForTranslate();
  const Text& text = Sentences(static_cast<int>(state.range(0)));
  std::vector<nlp_tovi::mobile::Token*> tokens;
  for (auto _ : state) {
    for (const std::string& sentence : text.sentences) {
      segmenter->Segment(sentence, &tokens);
      benchmark::DoNotOptimize(tokens.data());
    }
  }
  for (auto* token : tokens) delete token;
  state.SetItemsProcessed(state.iterations() * text.chars);
  state.SetLabel(kLanguages[state.range(0)]);
}

void BM_IcuWordBreak(benchmark::State& state) {
  const Text& text = Sentences(static_cast<int>(state.range(0)));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createWordInstance(icu::Locale(kLanguages[state.range(0)]), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no ICU word break iterator");
    return;
  }
  for (auto _ : state) {
    for (const std::string& sentence : text.sentences) {
      UErrorCode error = U_ZERO_ERROR;
      UText* utext = utext_openUTF8(nullptr, sentence.data(),
                                    static_cast<int64_t>(sentence.size()), &error);
      iterator->setText(utext, error);
      int32_t count = 0;
      for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next()) {
        ++count;
      }
      benchmark::DoNotOptimize(count);
      utext_close(utext);
    }
  }
  state.SetItemsProcessed(state.iterations() * text.chars);
  state.SetLabel(kLanguages[state.range(0)]);
}

BENCHMARK(BM_NeuralSegmenter)->Arg(kChinese)->Arg(kThai);
BENCHMARK(BM_IcuWordBreak)->Arg(kChinese)->Arg(kThai);

}  // namespace

