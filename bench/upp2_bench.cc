// Tokenising English, German, Arabic and Thai sentences: the universal
// preprocessor's ProcessText with the full default todo (every component
// type is linked in; the segment component only when its module is), the
// universal preprocessing component of the pipeline (pre-normalisation,
// ProcessText, hyphen and blank splitting, post-normalisation) and, as the
// baseline, ICU's word BreakIterator over the same UTF-8 bytes through
// UText. Bytes per second are reported per language.
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "benchmark/benchmark.h"
#include "i18n/languages/language_enum.h"
#include "nlp/preproc/internal/preproc_universal_preprocessing.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "unicode/brkiter.h"
#include "unicode/locid.h"
#include "unicode/utext.h"

namespace {

using nlp::universal_preprocessor::UniversalPreprocessor2;
using nlp::universal_preprocessor::UniversalPreprocToken;

// The values 0 to 3 index base, corpora and kLocales and are the benchmark arguments given by
// DenseRange(kEnglish, kThai), so a new language must take the same position in all of them.
enum Corpus { kEnglish, kGerman, kArabic, kThai };

// About 64 KB of sentences per language.
const std::vector<std::string>& Sentences(int corpus) {
  // Seed sentences per corpus, in Corpus order; the vectors are allocated and never deleted, so no
  // destructor runs for them at exit.
  static const std::vector<std::string>* const base[] = {
      new std::vector<std::string>{
          "The committee met on Tuesday to discuss the budget.",
          "Dr. Smith said the results were \"very encouraging,\" see www.example.com.",
          "Prices rose by 3.5 percent in the U.S. last year (see Table 2).",
          "Write to info@example.org before 12:30 on 3/4/2025!"},
      new std::vector<std::string>{
          "Der Ausschuss traf sich am Dienstag, um den Haushalt zu besprechen.",
          "Dr. Müller sagte, die Ergebnisse seien \u201Esehr ermutigend\u201C.",
          "Die Preise stiegen im letzten Jahr um 3,5 Prozent usw.",
          "Schreiben Sie bis 12:30 Uhr an info@example.de!"},
      new std::vector<std::string>{
          "\u0627\u062C\u062A\u0645\u0639\u062A \u0627\u0644\u0644\u062C\u0646\u0629 "
          "\u064A\u0648\u0645 \u0627\u0644\u062B\u0644\u0627\u062B\u0627\u0621.",
          "\u0627\u0631\u062A\u0641\u0639\u062A \u0627\u0644\u0623\u0633\u0639\u0627\u0631 "
          "\u0628\u0646\u0633\u0628\u0629 \u0663\u066B\u0665\u066A \u0641\u064A "
          "\u0627\u0644\u0639\u0627\u0645 \u0627\u0644\u0645\u0627\u0636\u064A\u060C "
          "\u0643\u0645\u0627 \u0642\u0627\u0644.",
          "\u0647\u0644 \u0633\u064A\u0646\u062A\u0647\u064A \u0627\u0644\u062C\u0633\u0631 "
          "\u0642\u0628\u0644 \u0627\u0644\u0634\u062A\u0627\u0621\u061F"},
      new std::vector<std::string>{
          "\u0E04\u0E13\u0E30\u0E01\u0E23\u0E23\u0E21\u0E01\u0E32\u0E23\u0E1B\u0E23\u0E30\u0E0A"
          "\u0E38\u0E21\u0E01\u0E31\u0E19\u0E43\u0E19\u0E27\u0E31\u0E19\u0E2D\u0E31\u0E07\u0E04"
          "\u0E32\u0E23 \u0E40\u0E1E\u0E37\u0E48\u0E2D\u0E2B\u0E32\u0E23\u0E37\u0E2D\u0E07\u0E1A"
          "\u0E1B\u0E23\u0E30\u0E21\u0E32\u0E13",
          "\u0E23\u0E32\u0E04\u0E32\u0E40\u0E1E\u0E34\u0E48\u0E21\u0E02\u0E36\u0E49\u0E19 3.5 "
          "\u0E40\u0E1B\u0E2D\u0E23\u0E4C\u0E40\u0E0B\u0E47\u0E19\u0E15\u0E4C\u0E43\u0E19\u0E1B"
          "\u0E35\u0E17\u0E35\u0E48\u0E41\u0E25\u0E49\u0E27."},
  };
  // A corpus is built on its first request and cached by index, so every benchmark of a language
  // times the same sentences.
  static std::vector<std::string>* corpora[4] = {};
  if (corpora[corpus] == nullptr) {
    auto* sentences = new std::vector<std::string>;
    size_t bytes = 0;
    // The inner loop always appends the whole seed set, so a corpus is a whole number of copies
    // just past 64 KiB: a 200-byte seed set takes 328 passes, 65600 bytes, since 327 passes give
    // only 65400.
    while (bytes < (64 << 10)) {
      for (const std::string& s : *base[corpus]) {
        sentences->push_back(s);
        bytes += s.size();
      }
    }
    corpora[corpus] = sentences;
  }
  return *corpora[corpus];
}

int LanguageOf(int corpus) {
  switch (corpus) {
    case kEnglish: return i18n::languages::ENGLISH;
    case kGerman: return i18n::languages::GERMAN;
    case kArabic: return i18n::languages::ARABIC;
    // The default case serves kThai and any other index.
    default: return i18n::languages::THAI;
  }
}

const char* LocaleOf(int corpus) {
  // Indexed directly by corpus, so the order must follow Corpus; the code names both the ICU
  // locale and the benchmark label.
  static const char* const kLocales[] = {"en", "de", "ar", "th"};
  return kLocales[corpus];
}

// Every benchmark processes all sentences once per iteration, so this total times the iteration
// count gives the bytes-per-second figure.
int64_t TotalBytes(const std::vector<std::string>& sentences) {
  int64_t total = 0;
  for (const std::string& s : sentences) total += s.size();
  return total;
}

void BM_ProcessText(benchmark::State& state) {
  const int corpus = static_cast<int>(state.range(0));
  const std::vector<std::string>& sentences = Sentences(corpus);
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  const std::string todo = upp->AvailableTodo(UniversalPreprocessor2::GetDefaultTodo());
  std::vector<UniversalPreprocToken> out;
  int64_t tokens = 0;
  for (auto _ : state) {
    for (const std::string& s : sentences) {
      upp->ProcessText(LanguageOf(corpus), todo, s, &out);
      // Token counts are summed and handed to DoNotOptimize after the loop, so the output of every
      // call is consumed.
      tokens += out.size();
    }
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(state.iterations() * TotalBytes(sentences));
  state.SetLabel(absl::StrCat(LocaleOf(corpus), " todo=", todo));
}

// The pipeline component on the same sentences, one segment each.
void BM_UniversalPreprocessing(benchmark::State& state) {
  const int corpus = static_cast<int>(state.range(0));
  const std::vector<std::string>& sentences = Sentences(corpus);
  nlp::PreprocUniversalPreprocessing upp;
  upp.Init("");
  const ExtendedPreprocOptions options(LanguageOf(corpus));
  // Segments are built once before timing, so only Tokenize and the copies made below are
  // measured.
  std::vector<std::vector<nlp::Segment>> inputs(sentences.size());
  for (size_t i = 0; i < sentences.size(); ++i) {
    PreprocUtilities::TextToSegments(sentences[i], &inputs[i], false);
  }
  int64_t tokens = 0;
  for (auto _ : state) {
    for (const std::vector<nlp::Segment>& input : inputs) {
      // Tokenize gets the segments through a mutable pointer, so each pass wraps fresh copies of
      // the prepared segments; these allocations are part of the timed work.
      std::vector<std::unique_ptr<PreprocSegment>> owned;
      for (const nlp::Segment& segment : input) {
        owned.push_back(std::make_unique<PreprocSegment>(new nlp::Segment(segment)));
      }
      upp.Tokenize(options, &owned);
      for (const auto& segment : owned) tokens += segment->NumTokens();
    }
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(state.iterations() * TotalBytes(sentences));
  state.SetLabel(LocaleOf(corpus));
}

void BM_IcuWordBreakIterator(benchmark::State& state) {
  const int corpus = static_cast<int>(state.range(0));
  const std::vector<std::string>& sentences = Sentences(corpus);
  UErrorCode status = U_ZERO_ERROR;
  // One word-break instance per run, reused for every sentence through setText.
  std::unique_ptr<icu::BreakIterator> words(
      icu::BreakIterator::createWordInstance(icu::Locale(LocaleOf(corpus)), status));
  // A locale without a word iterator marks this run as failed instead of aborting the whole
  // binary.
  if (U_FAILURE(status)) {
    state.SkipWithError("no word break iterator");
    return;
  }
  int64_t boundaries = 0;
  for (auto _ : state) {
    for (const std::string& s : sentences) {
      // utext_openUTF8 lets the iterator read the UTF-8 bytes in place, with no conversion to
      // UTF-16, so it gets the same input as the other two benchmarks.
      UText* text = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &status);
      words->setText(text, status);
      // first() yields the start of the text and each next() the following boundary until DONE, so
      // every boundary is counted, position 0 included.
      for (int32_t b = words->first(); b != icu::BreakIterator::DONE; b = words->next()) {
        ++boundaries;
      }
      // Each sentence's UText is closed after use; the iterator receives the next one through
      // setText.
      utext_close(text);
    }
  }
  benchmark::DoNotOptimize(boundaries);
  state.SetBytesProcessed(state.iterations() * TotalBytes(sentences));
  state.SetLabel(LocaleOf(corpus));
}

// DenseRange registers arguments 0 to 3, one run per language.
BENCHMARK(BM_ProcessText)->DenseRange(kEnglish, kThai);
BENCHMARK(BM_UniversalPreprocessing)->DenseRange(kEnglish, kThai);
BENCHMARK(BM_IcuWordBreakIterator)->DenseRange(kEnglish, kThai);

}  // namespace
