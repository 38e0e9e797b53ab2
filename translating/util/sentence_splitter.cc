#include "translating/util/sentence_splitter.h"

#include <cstring>
#include <string>

#include "base/logging.h"
#include "translating/util/sentence_splitter_internal.h"
#include "util/utf8/internal/unilib.h"

namespace translating {

using i18n::languages::Language;
using namespace sentence_splitter_internal;  // NOLINT

namespace {

// Whether text is structurally valid UTF-8. ASCII bytes never belong to a
// longer character, so the text is valid when each maximal run of other bytes
// is; ASCII runs are skipped eight bytes at a time.
bool IsStructurallyValidText(absl::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    if (i == n) break;
    size_t j = i;
    while (j < n && static_cast<unsigned char>(p[j]) >= 0x80) ++j;
    if (!UniLib::IsStructurallyValid(p + i, static_cast<int32_t>(j - i))) return false;
    i = j;
  }
  return true;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts the sentence pieces from index first on (which cover text from its
// start) of at least max_length bytes into pieces of at most max_length
// bytes, each ending at a character boundary.
void SplitLongSentences(absl::string_view text, int32_t max_length, size_t first,
                        std::vector<SentencePiece>* pieces) {
  if (max_length <= 0) return;
  std::vector<SentencePiece> out(pieces->begin(), pieces->begin() + first);
  size_t pos = 0;
  for (size_t i = first; i < pieces->size(); ++i) {
    const SentencePiece& piece = (*pieces)[i];
    if (piece.second != 1 || piece.first < max_length) {
      out.push_back(piece);
      pos += piece.first;
      continue;
    }
    size_t start = pos;
    const size_t end = pos + piece.first;
    while (end - start >= static_cast<size_t>(max_length)) {
      size_t cut = start + max_length;
      while (cut > start && cut < end && IsContinuationByte(text[cut])) --cut;
      if (cut == start) {  // one character longer than max_length bytes
        cut = start + 1;
        while (cut < end && IsContinuationByte(text[cut])) ++cut;
      }
      out.emplace_back(static_cast<int32_t>(cut - start), 1);
      start = cut;
    }
    if (end > start) out.emplace_back(static_cast<int32_t>(end - start), 1);
    pos = end;
  }
  pieces->swap(out);
}

}  // namespace

void ComputeSentencePieces(absl::string_view input_text, Language language,
                           std::vector<SentencePiece>* pieces) {
  InitSentenceSplitterTables();
  const SplitterSettings settings = CurrentSettings();
  // The working text: the input with every byte that is not part of a valid
  // character replaced by '?' (same length, so offsets carry over). Valid
  // input is used as it is.
  std::string working;
  absl::string_view text = input_text;
  // The Thai rules read every token as interchange-valid UTF-8: one test of
  // the whole text answers for all of them (and implies structural validity).
  const bool interchange_valid =
      language == i18n::languages::THAI &&
      UniLib::IsInterchangeValid(input_text.data(), static_cast<int32_t>(input_text.size()));
  if (!interchange_valid && !IsStructurallyValidText(input_text)) {
    working = UniLib::CoercedToStructurallyValid(
        input_text.data(), static_cast<int32_t>(input_text.size()), '?');
    text = working;
  }
  const size_t first_piece = pieces->size();

  switch (language) {
    case i18n::languages::JAPANESE:
    case i18n::languages::CHINESE:
    case i18n::languages::CHINESE_T:
      SplitAtCJKSentenceEnds(text, settings, pieces);
      break;
    case i18n::languages::THAI:
      if (ContainsSoutheastAsianScript(text)) {
        SplitThaiText(text, interchange_valid, pieces);
      } else {
        SplitAtSentenceEnds(text, i18n::languages::ENGLISH, settings, pieces);
      }
      break;
    default:
      SplitAtSentenceEnds(text, language, settings, pieces);
      break;
  }
  if (pieces->size() == first_piece) {
    pieces->emplace_back(static_cast<int32_t>(input_text.size()), 0);
  }
  if (settings.split_long_sentences) {
    SplitLongSentences(text, settings.max_sentence_length, first_piece, pieces);
  }
}

void SplitIntoSentencePieces(absl::string_view input_text, Language language,
                             std::vector<PublicSentencePiece>* pieces) {
  std::vector<SentencePiece> with_kinds;
  ComputeSentencePieces(input_text, language, &with_kinds);
  pieces->clear();
  pieces->reserve(with_kinds.size());
  for (const SentencePiece& piece : with_kinds) {
    pieces->emplace_back(piece.first, piece.second == 1);
  }
}

void SplitIntoSentences(absl::string_view input_text, Language language,
                        std::vector<absl::string_view>* output) {
  CHECK_NOTNULL(output);
  output->clear();
  std::vector<SentencePiece> pieces;
  ComputeSentencePieces(input_text, language, &pieces);
  size_t pos = 0;
  for (const SentencePiece& p : pieces) {
    CHECK(pos + p.first <= input_text.length());
    if (p.second == 1) {
      output->push_back(input_text.substr(std::min(pos, input_text.size()), p.first));
    }
    pos += p.first;
  }
}

}  // namespace translating
