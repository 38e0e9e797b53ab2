// Splitting a few MB of English, German, Chinese and Thai text into
// sentences: the sentence splitter side by side with ICU's sentence
// BreakIterator (over the same UTF-8 bytes through UText). Bytes per second
// are reported per language and splitter.
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "benchmark/benchmark.h"
#include "translating/util/sentence_splitter.h"
#include "unicode/brkiter.h"
#include "unicode/locid.h"
#include "unicode/utext.h"

namespace {

using i18n::languages::Language;

// 4 << 20 = 4,194,304 bytes. Text appends until it reaches at least this size, so each text ends a
// little over it.
constexpr size_t kTextBytes = 4 << 20;

// Returns a short sample set per language, built once. Any language other than German, Chinese and
// Thai gets the English set. The English and German sets mix abbreviations, initials, decimals and
// closing quotes with end punctuation, the cases a splitter has to tell apart.
const std::vector<std::string>& Sentences(Language language) {
  static const auto* english = new std::vector<std::string>{
      "The committee met on Tuesday to discuss the budget.",
      "Dr. Smith said the results were \"very encouraging.\"",
      "Prices rose by 3.5 percent in the U.S. last year (see Table 2).",
      "Will the new bridge be finished before winter?",
      "She moved to Calif. in Jan. and started work at 9 a.m. sharp!",
      "J. R. Miller wrote chapter 12. It was never published.",
  };
  static const auto* german = new std::vector<std::string>{
      "Der Ausschuss hat am Dienstag \xC3\xBC" "ber den Haushalt beraten.",
      "Dr. M\xC3\xBC" "ller sagte, die Ergebnisse seien z.B. sehr ermutigend.",
      "Die Preise stiegen um 3,5 Prozent (vgl. Abschn. 2).",
      "Wird die neue Br\xC3\xBC" "cke vor dem Winter fertig?",
      "Sie zog im Jan. nach Berlin und begann bzw. arbeitete ab 9 Uhr!",
  };
  static const auto* chinese = new std::vector<std::string>{
      "\xE5\xA7\x94\xE5\x91\x98\xE4\xBC\x9A\xE5\x91\xA8\xE4\xBA\x8C\xE5\xBC\x80\xE4\xBC\x9A"
      "\xE8\xAE\xA8\xE8\xAE\xBA\xE9\xA2\x84\xE7\xAE\x97\xE3\x80\x82",
      "\xE4\xBB\x96\xE8\xAF\xB4\xEF\xBC\x9A\xE2\x80\x9C\xE7\xBB\x93\xE6\x9E\x9C\xE5\xBE\x88"
      "\xE5\xA5\xBD\xE3\x80\x82\xE2\x80\x9D",
      "\xE4\xBB\xB7\xE6\xA0\xBC\xE4\xB8\x8A\xE6\xB6\xA8\xE4\xBA\x86\xEF\xBC\x93\xEF\xBC\x8E"
      "\xEF\xBC\x95\xEF\xBC\x85\xEF\xBC\x88\xE8\xA7\x81\xE8\xA1\xA8\xE4\xBA\x8C\xEF\xBC\x89"
      "\xE3\x80\x82",
      "\xE6\x96\xB0\xE6\xA1\xA5\xE4\xBC\x9A\xE5\x9C\xA8\xE5\x86\xAC\xE5\xA4\xA9\xE5\x89\x8D"
      "\xE5\xAE\x8C\xE5\xB7\xA5\xE5\x90\x97\xEF\xBC\x9F",
  };
  static const auto* thai = new std::vector<std::string>{
      "\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x99\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x89\xE0\xB8\xAD"
      "\xE0\xB8\xB2\xE0\xB8\x81\xE0\xB8\xB2\xE0\xB8\xA8\xE0\xB8\x94\xE0\xB8\xB5\xE0\xB8\xA1"
      "\xE0\xB8\xB2\xE0\xB8\x81",
      "\xE0\xB8\x89\xE0\xB8\xB1\xE0\xB8\x99\xE0\xB8\x88\xE0\xB8\xB0\xE0\xB9\x84\xE0\xB8\x9B"
      "\xE0\xB8\x95\xE0\xB8\xA5\xE0\xB8\xB2\xE0\xB8\x94\xE0\xB8\x81\xE0\xB8\xB1\xE0\xB8\x9A"
      "\xE0\xB9\x81\xE0\xB8\xA1\xE0\xB9\x88",
      "\xE0\xB8\xA3\xE0\xB8\xB2\xE0\xB8\x84\xE0\xB8\xB2 3.5 \xE0\xB8\x9A\xE0\xB8\xB2\xE0\xB8\x97",
      "\xE0\xB8\x84\xE0\xB8\xB8\xE0\xB8\x93\xE0\xB8\x8A\xE0\xB8\xB7\xE0\xB9\x88\xE0\xB8\xAD"
      "\xE0\xB8\xAD\xE0\xB8\xB0\xE0\xB9\x84\xE0\xB8\xA3\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1"
      "\xE0\xB8\x9A?",
  };
  switch (language) {
    case i18n::languages::GERMAN: return *german;
    case i18n::languages::CHINESE: return *chinese;
    case i18n::languages::THAI: return *thai;
    default: return *english;
  }
}

// Builds each language's text once and caches it by the language's value in a table of 200
// strings, where an empty slot means not yet built. Sentences are taken at index (i * 7) % count:
// six English sentences come in order 0 to 5, and five German ones as 0, 2, 4, 1, 3.
const std::string& Text(Language language) {
  static auto* texts = new std::vector<std::string>(200);
  std::string& text = (*texts)[language];
  if (text.empty()) {
    const std::vector<std::string>& sentences = Sentences(language);
    // Chinese sentences are joined with no separator and the other languages with a space.
    const char* separator = language == i18n::languages::CHINESE ? "" : " ";
    for (size_t i = 0; text.size() < kTextBytes; ++i) {
      absl::StrAppend(&text, sentences[(i * 7) % sentences.size()], separator);
      // A newline follows every fifth sentence (i = 4, 9, 14, ...), so line breaks also appear
      // between sentences.
      if (i % 5 == 4) text += "\n";
    }
  }
  return text;
}

// The whole text is split into the same vector on every iteration. The sentences counter reports
// the last iteration's result, and since the text never changes, each iteration gives the same
// count.
void BM_SplitIntoSentences(benchmark::State& state, Language language) {
  const std::string& text = Text(language);
  std::vector<absl::string_view> sentences;
  for (auto _ : state) {
    translating::SplitIntoSentences(text, language, &sentences);
    benchmark::DoNotOptimize(sentences.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
  state.counters["sentences"] = sentences.size();
}

void BM_IcuSentenceBreakIterator(benchmark::State& state, Language language,
                                 const char* locale) {
  const std::string& text = Text(language);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createSentenceInstance(icu::Locale(locale), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no ICU sentence break iterator");
    return;
  }
  int64_t count = 0;
  for (auto _ : state) {
    // A new UText over the same bytes is opened and closed on every iteration, so its setup is
    // timed along with the walk.
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    it->setText(ut, status);
    count = 0;
    for (int32_t pos = it->first(); pos != icu::BreakIterator::DONE; pos = it->next()) ++count;
    utext_close(ut);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
  // The boundaries include both the start and the end of the text, so the number of sentences is
  // one fewer. Three sentences give the start, two inner boundaries and the end, 4 in all, and 3
  // is reported.
  state.counters["sentences"] = count - 1;
}

// Each language registers the splitter and ICU side by side under the same suffix, with ICU given
// the matching locale.
BENCHMARK_CAPTURE(BM_SplitIntoSentences, en, i18n::languages::ENGLISH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IcuSentenceBreakIterator, en, i18n::languages::ENGLISH, "en")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitIntoSentences, de, i18n::languages::GERMAN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IcuSentenceBreakIterator, de, i18n::languages::GERMAN, "de")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitIntoSentences, zh, i18n::languages::CHINESE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IcuSentenceBreakIterator, zh, i18n::languages::CHINESE, "zh")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitIntoSentences, th, i18n::languages::THAI)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IcuSentenceBreakIterator, th, i18n::languages::THAI, "th")->Unit(benchmark::kMillisecond);

}  // namespace
