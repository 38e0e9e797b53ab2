// Splits the text of a translate request into sentences, per language:
//   JAPANESE, CHINESE, CHINESE_T  cut after full-width and ideographic
//       sentence marks, outside quotation marks and parentheses (tracked on
//       the punctuation-folded form of each character);
//   THAI with a Thai, Lao, Myanmar or Khmer character  cut between white-space
//       separated tokens where ThaiSentenceBreaker ("noneshort") says so
//       (THAI without such a character: the English rules);
//   any other language  cut after words ending in a sentence mark, unless the
//       word is an abbreviation of the language, an initial ("J.") or a number
//       ("12."), or the mark is inside quotation marks or parentheses;
//       Korean also cuts after "…", Amharic after "::", Armenian after ":".
//
// A run yields sentence pieces {length in bytes, kind}: kind 1 a sentence,
// 0 the text between sentences. The pieces start at the first byte and cover
// the whole text in order. Invalid UTF-8 is split as if each bad byte were
// "?"; returned views show the caller's own bytes. An empty or blank text
// yields no sentence. Settings: sentence_splitter_settings.h. Thread-safe;
// the tables are built on the first call.
#ifndef TRANSLATING_UTIL_SENTENCE_SPLITTER_H_
#define TRANSLATING_UTIL_SENTENCE_SPLITTER_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"

namespace translating {

// {length in bytes, kind}; kind 1 a sentence, 0 the text between sentences.
using SentencePiece = std::pair<int32_t, int32_t>;
// {length in bytes, is_sentence}.
using PublicSentencePiece = std::pair<int32_t, bool>;

// Clears *output, then appends one view into input_text per sentence.
void SplitIntoSentences(absl::string_view input_text, i18n::languages::Language language,
                        std::vector<absl::string_view>* output);

// Replaces *pieces with the pieces of the text in public form.
void SplitIntoSentencePieces(absl::string_view input_text,
                             i18n::languages::Language language,
                             std::vector<PublicSentencePiece>* pieces);

// Appends the pieces of the text (callers pass an empty vector).
void ComputeSentencePieces(absl::string_view input_text, i18n::languages::Language language,
                           std::vector<SentencePiece>* pieces);

}  // namespace translating

#endif  // TRANSLATING_UTIL_SENTENCE_SPLITTER_H_
