// Throughput of the "n4m" normalisation (NormalizeN4M) next to ICU's own
// NFKC_Casefold on the same English, Chinese and Thai text, in bytes per
// second. Run: build/release/bench/n4m_bench
#include <string>

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include "benchmark/benchmark.h"
#include "i18n/icu/helpers/icu_normalizers.h"

namespace {

// Appends whole copies until the text reaches at least 65,536 bytes, so it can exceed that by up
// to one sentence less a byte.
std::string Repeat(const std::string& sentence) {
  std::string text;
  while (text.size() < (64 << 10)) text += sentence;
  return text;
}

// Each text is built on the first call; 0 selects English, 1 Chinese and any other value Thai.
const std::string& Sample(int language) {
  static const std::string kEnglish = Repeat(
      "The quick brown fox jumps over the lazy dog; \"Cafe\u0301\" costs "
      "$4.50 at 10:30 AM. Ｆｕｌｌ-width ＡＢＣ and ligatures \uFB01ne. ");
  static const std::string kChinese = Repeat(
      "\u4ECA\u5929\u7684\u5929\u6C14\u975E\u5E38\u597D\uFF0C\u6211\u4EEC"
      "\u53BB\u516C\u56ED\u6563\u6B65\u5427\u3002\u4ED6\u8BF4\uFF1A\u201C"
      "\u6CA1\u95EE\u9898\uFF01\u201D\uFF11\uFF12\uFF13\u3002");
  static const std::string kThai = Repeat(
      "\u0E27\u0E31\u0E19\u0E19\u0E35\u0E49\u0E2D\u0E32\u0E01\u0E32\u0E28"
      "\u0E14\u0E35\u0E21\u0E32\u0E01 \u0E40\u0E23\u0E32\u0E44\u0E1B\u0E40"
      "\u0E14\u0E34\u0E19\u0E40\u0E25\u0E48\u0E19\u0E17\u0E35\u0E48\u0E2A"
      "\u0E27\u0E19\u0E2A\u0E32\u0E18\u0E32\u0E23\u0E13\u0E30\u0E01\u0E31"
      "\u0E19 \u0E19\u0E49\u0E33\u0E04\u0E33 ");
  switch (language) {
    case 0:
      return kEnglish;
    case 1:
      return kChinese;
    default:
      return kThai;
  }
}

// Indexed by state.range(0), which DenseRange(0, 2) keeps between 0 and 2.
const char* const kLanguageNames[] = {"English", "Chinese", "Thai"};

void BM_NormalizeN4M(benchmark::State& state) {
  const std::string& text = Sample(state.range(0));
  state.SetLabel(kLanguageNames[state.range(0)]);
  for (auto _ : state) {
    std::string out =
        kelpicu::NormalizeN4M(text.data(), static_cast<int32_t>(text.size()));
    benchmark::DoNotOptimize(out);
  }
  // Throughput counts input bytes, not the length of the normalised output.
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_NormalizeN4M)->DenseRange(0, 2);

void BM_IcuNfkcCasefold(benchmark::State& state) {
  const std::string& text = Sample(state.range(0));
  state.SetLabel(kLanguageNames[state.range(0)]);
  // One status serves the instance look-up and every normalizeUTF8 call; an ICU call that receives
  // a failure status returns without working, so one error stops all later calls.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc_cf =
      icu::Normalizer2::getNFKCCasefoldInstance(status);
  for (auto _ : state) {
    std::string out;
    // The sink appends to out, with the input size as its capacity hint.
    icu::StringByteSink<std::string> sink(&out, text.size());
    nfkc_cf->normalizeUTF8(0, text, sink, nullptr, status);
    benchmark::DoNotOptimize(out);
  }
  // Checked only after the loop, so the timing includes any calls that failed.
  if (U_FAILURE(status)) state.SkipWithError(u_errorName(status));
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_IcuNfkcCasefold)->DenseRange(0, 2);

}  // namespace
