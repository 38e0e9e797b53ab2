// Pieces of the sentence splitter, shared by its rule files and tests.
//
// The tables (abbreviations, sentence-end sets, digits) are built once by
// InitSentenceSplitterTables; the other functions call it themselves where
// they need the tables. Rule sets append pieces for a working text, which
// must be structurally valid UTF-8 (every position is a character boundary
// after a whole character).
#ifndef TRANSLATING_UTIL_SENTENCE_SPLITTER_INTERNAL_H_
#define TRANSLATING_UTIL_SENTENCE_SPLITTER_INTERNAL_H_

#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"
#include "translating/util/sentence_splitter.h"

namespace translating {
namespace sentence_splitter_internal {

struct SplitterSettings {
  bool ignore_quotes = false;
  bool split_long_sentences = false;
  int32_t max_sentence_length = 1000;
};

// The current values of the three flags.
SplitterSettings CurrentSettings();

void InitSentenceSplitterTables();

// prev and last are the last two characters of a word (prev may be empty).
bool IsSentenceEnd(absl::string_view prev, absl::string_view last,
                   i18n::languages::Language language);
bool IsAbbreviation(i18n::languages::Language language, absl::string_view word);
bool IsCJKSentenceEnd(absl::string_view ch);
bool IsDigit(absl::string_view ch);
// The text holds a Thai, Lao, Myanmar or Khmer character.
bool ContainsSoutheastAsianScript(absl::string_view text);
// Whole-word patterns: "end.[3]", "J.", "12.".
bool IsFootnoteWord(absl::string_view word);
bool IsInitialWord(absl::string_view word);
bool IsNumberWord(absl::string_view word);

// The words of the word rules: the maximal runs of characters outside the
// White_Space property (the non-empty pieces of the white-space delimiter's
// split).
std::vector<absl::string_view> WhitespaceWords(absl::string_view text);

// Splits each word after every "…" (the mark stays with the piece before it;
// empty pieces are kept).
std::vector<absl::string_view> SplitAfterEllipses(const std::vector<absl::string_view>& words);

void SplitAtSentenceEnds(absl::string_view text, i18n::languages::Language language,
                         const SplitterSettings& settings, std::vector<SentencePiece>* pieces);
void SplitAtCJKSentenceEnds(absl::string_view text, const SplitterSettings& settings,
                            std::vector<SentencePiece>* pieces);
// interchange_valid: the caller knows text to be interchange-valid UTF-8.
void SplitThaiText(absl::string_view text, bool interchange_valid,
                   std::vector<SentencePiece>* pieces);

}  // namespace sentence_splitter_internal
}  // namespace translating

#endif  // TRANSLATING_UTIL_SENTENCE_SPLITTER_INTERNAL_H_
