/*
 * Splits text into UTF-8 characters judged by each lead byte and reports every window of
 * ngram_size consecutive characters as a byte range. Extract first walks stop n characters ahead,
 * then slides start and stop one character at a time, emitting after each step until stop reaches
 * the end.
 */
#include "nlp/tovi/components/common/mobile/features/char-ngram-extractor.h"

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Bytes of the character starting at `p`, cut to what remains before `end`.
size_t CharLength(const char* p, const char* end) {
  const unsigned char high = static_cast<unsigned char>(*p) >> 4;
  size_t length = 1;
  if (high == 0xC || high == 0xD) {
    length = 2;
  } else if (high == 0xE) {
    length = 3;
  } else if (high == 0xF) {
    length = 4;
  }
  // Clamping keeps stop from passing end, so the loop ends exactly there; in "a\xF0\x9F" the F0
  // character is cut to 2 bytes.
  const size_t remaining = static_cast<size_t>(end - p);
  return length < remaining ? length : remaining;
}

}  // namespace

CharNgramExtractor::CharNgramExtractor(int ngram_size) : ngram_size_(ngram_size) {
  CHECK(ngram_size > 0);
}

void CharNgramExtractor::Extract(
    const char* text, size_t length,
    absl::FunctionRef<void(const char* start, size_t length)> emit) const {
  if (length == 0) return;
  const char* const end = text + length;
  const char* start = text;
  const char* stop = text;
  for (int i = 0; i < ngram_size_; ++i) {
    if (stop == end) return;
    stop += CharLength(stop, end);
  }
  emit(start, static_cast<size_t>(stop - start));
  while (stop < end) {
    // start steps over the same boundaries stop already crossed, since lengths depend only on the
    // lead byte and the bytes left, so each window holds exactly n characters.
    start += CharLength(start, end);
    stop += CharLength(stop, end);
    emit(start, static_cast<size_t>(stop - start));
  }
}

}  // namespace mobile
}  // namespace nlp_tovi
