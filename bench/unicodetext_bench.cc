// UnicodeText::size() counts code points by scanning the text on every call;
// beside it std::string::size() on the same bytes as the O(1) baseline.
// Mixed text (ASCII, Latin, Greek, Chinese, emoji) of about 64 B, 1 KiB
// and 64 KiB.
#include <string>

#include "benchmark/benchmark.h"
#include "util/utf8/internal/unicodetext.h"

namespace {

std::string Text(size_t bytes) {
  const std::string piece =
      "Hello \xE4\xB8\x96\xE7\x95\x8C, \xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC \xF0\x9F\x98\x80 Caf\xC3\xA9. ";
  // Whole pieces only, so no character is cut: at most `bytes` bytes.
  std::string s = piece;
  while (s.size() + piece.size() <= bytes) s += piece;
  return s;
}

void BM_UnicodeTextSize(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)));
  UnicodeText unicode;
  unicode.PointToUTF8(text.data(), static_cast<int32_t>(text.size()));
  for (auto _ : state) benchmark::DoNotOptimize(unicode.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_StringSizeBaseline(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)));
  const std::string* volatile p = &text;
  for (auto _ : state) benchmark::DoNotOptimize(p->size());
}

BENCHMARK(BM_UnicodeTextSize)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_StringSizeBaseline)->Arg(64)->Arg(1024)->Arg(65536);

}  // namespace
