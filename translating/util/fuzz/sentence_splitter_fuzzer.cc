// Fuzz entry point: caller text through the sentence splitter. The first
// byte picks the language (each rule family is reachable), the rest is the
// text. The pieces must cover the text in order and every view must lie
// inside it, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"
#include "translating/util/sentence_splitter.h"

namespace {

using i18n::languages::Language;

constexpr Language kLanguages[] = {
    i18n::languages::ENGLISH,  i18n::languages::GERMAN,   i18n::languages::JAPANESE,
    i18n::languages::CHINESE,  i18n::languages::CHINESE_T, i18n::languages::THAI,
    i18n::languages::KOREAN,   i18n::languages::AMHARIC,  i18n::languages::ARMENIAN,
    i18n::languages::KHMER,    i18n::languages::UNKNOWN_LANGUAGE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Language language = kLanguages[data[0] % (sizeof(kLanguages) / sizeof(kLanguages[0]))];
  // A copy of exactly the text, so reads past it are caught.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<translating::SentencePiece> pieces;
  translating::ComputeSentencePieces(text, language, &pieces);
  size_t covered = 0;
  for (const auto& [length, kind] : pieces) {
    // An empty text is one empty piece; otherwise no piece is empty.
    if (length < 0 || (length == 0 && !text.empty()) || (kind != 0 && kind != 1)) {
      __builtin_trap();
    }
    covered += static_cast<size_t>(length);
  }
  if (!pieces.empty() && covered != text.size()) __builtin_trap();

  std::vector<absl::string_view> sentences;
  translating::SplitIntoSentences(text, language, &sentences);
  const char* end = text.data() + text.size();
  const char* previous = text.data();
  for (absl::string_view sentence : sentences) {
    if (sentence.data() < previous || sentence.data() + sentence.size() > end) __builtin_trap();
    previous = sentence.data() + sentence.size();
  }
  return 0;
}
