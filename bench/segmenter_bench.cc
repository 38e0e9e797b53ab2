// Word segmentation throughput on the held-out sets: every *.txt file of
// nlp/tovi/components/segmentation/mobile/testdata, read when the program
// starts (one sentence a line, its words joined without the spaces), each
// reported under its file name. Side by side on the same UTF-8 bytes:
//   BM_Segmenter         the built-in segmenter (a sentence's characters
//                        through the network in one pass);
//   BM_PerCharacter      the baseline: the same classifier run for one
//                        character at a time over the characters the
//                        segmenter consults (sentence building and feature
//                        preprocessing included, word tokens not built);
//   BM_IcuWordBreak      ICU's word BreakIterator (locale from the file
//                        name's first two letters) through UText.
// Items per second are characters per second.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_replace.h"
#include "benchmark/benchmark.h"
#include "nlp/tovi/components/segmentation/mobile/binary-segmenter.h"
#include "nlp/tovi/components/segmentation/mobile/segmenter-utils.h"
#include "unicode/brkiter.h"
#include "unicode/locid.h"
#include "unicode/utext.h"

namespace {

using nlp_tovi::mobile::SegmenterForTranslate;

struct Text {
  std::string name;
  std::vector<std::string> sentences;
  int64_t chars = 0;
};

const SegmenterForTranslate& Segmenter() {
  static const SegmenterForTranslate* const segmenter = new SegmenterForTranslate();
  return *segmenter;
}

void BM_Segmenter(benchmark::State& state, const Text* text) {
  const SegmenterForTranslate& segmenter = Segmenter();
  std::vector<nlp_tovi::mobile::Token*> tokens;
  for (auto _ : state) {
    for (const std::string& sentence : text->sentences) {
      segmenter.Segment(sentence, &tokens);
      benchmark::DoNotOptimize(tokens.data());
    }
  }
  for (auto* token : tokens) delete token;
  state.SetItemsProcessed(state.iterations() * text->chars);
}

void BM_PerCharacter(benchmark::State& state, const Text* text) {
  const nlp_tovi::mobile::EmbeddingNetworkClassifier& classifier = Segmenter().classifier();
  std::vector<nlp_tovi::mobile::FeatureVector> features;
  std::vector<float> scores;
  for (auto _ : state) {
    for (const std::string& sentence_text : text->sentences) {
      nlp_tovi::mobile::Sentence sentence;
      nlp_tovi::mobile::segmenter::BuildCharSentence(sentence_text, &sentence);
      nlp_tovi::mobile::WorkspaceSet workspaces;
      classifier.Preprocess(&workspaces, &sentence);
      int starts = 0;
      for (int i = 1; i < sentence.token_size(); ++i) {
        if (nlp_tovi::mobile::segmenter::IsSpaceChar(sentence.token(i).word()) ||
            nlp_tovi::mobile::segmenter::IsSpaceChar(sentence.token(i - 1).word())) {
          continue;
        }
        starts += classifier.Classify(workspaces, sentence, i, &features, &scores);
      }
      benchmark::DoNotOptimize(starts);
    }
  }
  state.SetItemsProcessed(state.iterations() * text->chars);
}

void BM_IcuWordBreak(benchmark::State& state, const Text* text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createWordInstance(
      icu::Locale(text->name.substr(0, 2).c_str()), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no ICU word break iterator");
    return;
  }
  for (auto _ : state) {
    for (const std::string& sentence : text->sentences) {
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
  state.SetItemsProcessed(state.iterations() * text->chars);
}

// Reads the sets and registers the three benchmarks of each, set by set.
bool RegisterAll() {
  const std::filesystem::path dir =
      std::filesystem::path(LV_SOURCE_ROOT) / "nlp/tovi/components/segmentation/mobile/testdata";
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) std::cerr << "segmenter_bench: no *.txt file in " << dir << "\n";
  for (const std::filesystem::path& file : files) {
    auto* text = new Text();
    text->name = file.filename().string();
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::string joined = absl::StrReplaceAll(line, {{" ", ""}});
      if (joined.empty()) continue;
      for (unsigned char c : joined) text->chars += (c & 0xC0) != 0x80;
      text->sentences.push_back(std::move(joined));
    }
    benchmark::RegisterBenchmark(("BM_Segmenter/" + text->name).c_str(), BM_Segmenter, text);
    benchmark::RegisterBenchmark(("BM_PerCharacter/" + text->name).c_str(), BM_PerCharacter, text);
    benchmark::RegisterBenchmark(("BM_IcuWordBreak/" + text->name).c_str(), BM_IcuWordBreak, text);
  }
  return true;
}

const bool registered = RegisterAll();

}  // namespace
