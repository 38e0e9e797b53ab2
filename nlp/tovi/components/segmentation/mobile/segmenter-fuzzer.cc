// Fuzz target: any bytes through the built-in segmenter. Every word must be
// the slice of the text between its offsets, start on a character, and the
// words must come in text order without overlap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "base/base_flags.h"
#include "nlp/tovi/components/segmentation/mobile/binary-segmenter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const nlp_tovi::mobile::SegmenterForTranslate* const segmenter = [] {
    absl::SetFlag(&FLAGS_min_log_level, 3);
    return new nlp_tovi::mobile::SegmenterForTranslate();
  }();
  // The network costs about 140,000 multiply-adds a character, so whole
  // held-out files (the seeds, up to 80 KB) would take tens of seconds an
  // input under the fuzzer's instrumentation: the first 4 KiB are
  // segmented, as long as the inputs libFuzzer makes itself.
  const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 4096));
  std::vector<nlp_tovi::mobile::Token*> words;
  segmenter->Segment(text, &words);
  int64_t next = 0;
  for (const nlp_tovi::mobile::Token* word : words) {
    const int64_t start = word->start();
    const int64_t end = word->end();
    if (start < next || end < start || end >= static_cast<int64_t>(text.size()) ||
        text.compare(start, end - start + 1, word->word()) != 0 ||
        (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) {
      __builtin_trap();
    }
    next = end + 1;
    delete word;
  }
  return 0;
}
