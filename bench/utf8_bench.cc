// UTF-8 validation, lowercasing and property scans in MB/s on ASCII, Latin,
// Chinese and mixed text, beside ICU's u_strFromUTF8 and u_strToLower on the
// same text (UTF-16 converted beforehand for u_strToLower).
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "i18n/utf8/letter.h"
#include "unicode/ustring.h"
#include "util/utf8/internal/unilib.h"

namespace {

// Whole pieces are appended until the length reaches bytes, so no multi-byte character is cut and
// the result overshoots by less than one piece: the 55-byte ASCII piece gives 1192 copies, 65560
// bytes, for a request of 65536.
std::string Repeat(const std::string& piece, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += piece;
  return s;
}

const std::string& Text(int kind) {
  // Built once and never freed; the order of the four texts must match kNames and the arguments 0
  // to 3.
  static const std::vector<std::string>* const texts = new std::vector<std::string>{
      Repeat("The quick brown Fox jumps over the lazy Dog; 12 boxes. ", 1 << 16),
      Repeat("\xC3\x89t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich: Stra\xC3\x9F" "e, GR\xC3\x96\xC3\x9F" "E, "
             "\xC3\x85ngstr\xC3\xB6m, na\xC3\xAFve caf\xC3\xA9. ",
             1 << 16),
      Repeat("\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xE6\xB5\x8B\xE8\xAF\x95\xE3"
             "\x80\x82\xE8\xBF\x99\xE6\x98\xAF\xE4\xB8\x80\xE4\xB8\xAA\xE5\x8F\xA5\xE5\xAD"
             "\x90\xEF\xBC\x8C",
             1 << 16),
      Repeat("Hello \xE4\xB8\x96\xE7\x95\x8C, \xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC \xCF\x83\xCE"
             "\xBF\xCF\x85 \xD0\x9C\xD0\xB8\xD1\x80 \xF0\x9F\x98\x80 Caf\xC3\xA9. ",
             1 << 16)};
  return (*texts)[kind];
}

const char* const kNames[] = {"ascii", "latin", "chinese", "mixed"};

// Called after the timing loop, when iterations() holds the final count, to set the label and the
// bytes processed for the text kind.
void SetUp(benchmark::State& state) {
  state.SetLabel(kNames[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          Text(state.range(0)).size());
}

void BM_SpanStructurallyValid(benchmark::State& state) {
  const std::string& t = Text(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(UniLib::SpanStructurallyValid(t.data(), t.size()));
  }
  SetUp(state);
}

void BM_SpanInterchangeValid(benchmark::State& state) {
  const std::string& t = Text(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(UniLib::SpanInterchangeValid(t.data(), t.size()));
  }
  SetUp(state);
}

void BM_IcuStrFromUTF8(benchmark::State& state) {
  const std::string& t = Text(state.range(0));
  // One UTF-8 byte never yields more than one UTF-16 unit, so t.size() units hold the whole
  // conversion, plus one for a terminator.
  std::vector<UChar> out(t.size() + 1);
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = 0;
    u_strFromUTF8(out.data(), out.size(), &n, t.data(), t.size(), &status);
    benchmark::DoNotOptimize(n);
  }
  SetUp(state);
}

void BM_ToLower(benchmark::State& state) {
  const std::string& t = Text(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(UniLib::ToLower(t.data(), t.size()));
  }
  SetUp(state);
}

void BM_IcuStrToLower(benchmark::State& state) {
  const std::string& t = Text(state.range(0));
  // The output is sized with room for lowercasing that lengthens the text.
  std::vector<UChar> in(t.size() + 1), out(2 * t.size() + 16);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = 0;
  // The text is converted once outside the loop so only u_strToLower is timed; n is its length in
  // UTF-16 units.
  u_strFromUTF8(in.data(), in.size(), &n, t.data(), t.size(), &status);
  for (auto _ : state) {
    UErrorCode s = U_ZERO_ERROR;
    benchmark::DoNotOptimize(u_strToLower(out.data(), out.size(), in.data(), n, "", &s));
  }
  SetUp(state);
}

void BM_WhitespaceSpanNot(benchmark::State& state) {
  const std::string& t = Text(state.range(0));
  for (auto _ : state) {
    int32_t pos = 0;
    const int32_t len = t.size();
    // Each round skips a run of non-whitespace and then a run of whitespace, so one pass walks the
    // whole text and ends with pos at len.
    while (pos < len) {
      pos += WhitespaceSpanNot(t.data() + pos, len - pos);
      pos += WhitespaceSpan(t.data() + pos, len - pos);
    }
    benchmark::DoNotOptimize(pos);
  }
  SetUp(state);
}

// Each benchmark runs on text kinds 0 to 3.
BENCHMARK(BM_SpanStructurallyValid)->DenseRange(0, 3);
BENCHMARK(BM_SpanInterchangeValid)->DenseRange(0, 3);
BENCHMARK(BM_IcuStrFromUTF8)->DenseRange(0, 3);
BENCHMARK(BM_ToLower)->DenseRange(0, 3);
BENCHMARK(BM_IcuStrToLower)->DenseRange(0, 3);
BENCHMARK(BM_WhitespaceSpanNot)->DenseRange(0, 3);

}  // namespace
