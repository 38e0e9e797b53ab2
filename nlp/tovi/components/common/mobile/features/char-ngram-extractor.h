// Enumerates the runs of `ngram_size` consecutive UTF-8 characters of a text,
// as byte ranges, in order. Character lengths come from lead bytes only
// (0x00-0xBF: 1 byte, 0xC0-0xDF: 2, 0xE0-0xEF: 3, 0xF0-0xFF: 4); a final
// character that announces more bytes than remain ends at the text's end, so
// no range reaches past it.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_CHAR_NGRAM_EXTRACTOR_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_CHAR_NGRAM_EXTRACTOR_H_

#include <cstddef>

#include "absl/functional/function_ref.h"

namespace nlp_tovi {
namespace mobile {

class CharNgramExtractor {
 public:
  // Fatal when ngram_size <= 0.
  explicit CharNgramExtractor(int ngram_size);

  // Calls `emit(start, length)` for each n-gram; a text of m >= n
  // characters gives m - n + 1 of them, a shorter text none.
  void Extract(const char* text, size_t length,
               absl::FunctionRef<void(const char* start, size_t length)> emit) const;

  int ngram_size() const { return ngram_size_; }

 private:
  int ngram_size_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_CHAR_NGRAM_EXTRACTOR_H_
