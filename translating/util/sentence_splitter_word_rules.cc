// Word-based sentence rules (every language but Chinese, Japanese and Thai
// text in a Southeast Asian script).
#include <vector>

#include "base/logging.h"
#include "i18n/utf8/letter.h"
#include "translating/util/sentence_splitter_internal.h"
#include "util/utf8/internal/encodingutils.h"

namespace translating {
namespace sentence_splitter_internal {

using i18n::languages::Language;

namespace {

constexpr absl::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The maximal runs of non-white-space characters of text.
std::vector<absl::string_view> SplitIntoWords(absl::string_view text) {
  std::vector<absl::string_view> words;
  const char* p = text.data();
  int32_t rest = static_cast<int32_t>(text.size());
  while (rest > 0) {
    const int32_t space = WhitespaceSpan(p, rest);
    p += space;
    rest -= space;
    if (rest == 0) break;
    int32_t word = WhitespaceSpanNot(p, rest);
    if (word == 0) word = 1;  // never stall, whatever the tables answer
    words.emplace_back(p, word);
    p += word;
    rest -= word;
  }
  return words;
}

// The last three characters of a non-empty word (empty where it is shorter).
void LastCharacters(absl::string_view w, absl::string_view* third, absl::string_view* second,
                    absl::string_view* last) {
  absl::string_view* out[3] = {last, second, third};
  size_t end = w.size();
  for (absl::string_view* slot : out) {
    if (end == 0) {
      *slot = absl::string_view();
      continue;
    }
    size_t start = end - 1;
    while (start > 0 && IsContinuationByte(w[start])) --start;
    *slot = w.substr(start, end - start);
    end = start;
  }
}

}  // namespace

std::vector<absl::string_view> SplitAfterEllipses(const std::vector<absl::string_view>& words) {
  std::vector<absl::string_view> out;
  out.reserve(words.size());
  for (absl::string_view word : words) {
    size_t start = 0;
    while (true) {
      const size_t found = word.find(kEllipsis, start);
      if (found == absl::string_view::npos) {
        out.push_back(word.substr(start));
        break;
      }
      const size_t end = found + kEllipsis.size();
      out.push_back(word.substr(start, end - start));
      start = end;
    }
  }
  return out;
}

void SplitAtSentenceEnds(absl::string_view text, Language language,
                         const SplitterSettings& settings, std::vector<SentencePiece>* pieces) {
  VLOG(1) << "input_text: " << text;
  const size_t first_piece = pieces->size();
  std::vector<absl::string_view> words = SplitIntoWords(text);
  if (words.empty()) return;
  if (language == i18n::languages::KOREAN) words = SplitAfterEllipses(words);

  const char* sentence_begin = nullptr;  // null: no current sentence
  const char* sentence_end = nullptr;
  int64_t sentence_chars = 0;
  int depth = 0;
  bool in_quote = false;
  std::vector<absl::string_view> sentences;

  for (absl::string_view w : words) {
    VLOG(1) << "Word: '" << w << "'";
    // An empty piece (after a Korean "…" ending its word) changes nothing.
    if (w.empty()) continue;
    if (sentence_begin == nullptr) {
      sentence_begin = w.data();
      sentence_end = w.data();
      sentence_chars = 0;
    }
    const char* w_end = w.data() + w.size();
    sentence_chars += EncodingUtils::UTF8StrLen(sentence_end, static_cast<int32_t>(w_end - sentence_end));
    sentence_end = w_end;
    const absl::string_view sentence(sentence_begin, sentence_end - sentence_begin);
    VLOG(1) << "Sent: '" << sentence << "'";

    if (!settings.ignore_quotes) {
      for (char c : w) {
        if (c == '"') {
          in_quote = !in_quote;
        } else if (c == '(') {
          ++depth;
        } else if (c == ')') {
          if (depth > 0) --depth;
        }
      }
    }

    absl::string_view third, second, last;
    LastCharacters(w, &third, &second, &last);

    bool do_break = false;
    if (IsFootnoteWord(w) && depth == 0 && !in_quote) {
      do_break = true;
    } else if (IsSentenceEnd(second, last, language)) {
      VLOG(1) << "Found potential sent-end symbol: '" << w << "'";
      if (sentence_chars >= settings.max_sentence_length) {
        depth = 0;
        in_quote = false;
      }
      do_break = depth == 0 && !in_quote && !IsAbbreviation(language, w) &&
                 !IsInitialWord(w) && !IsNumberWord(w);
    } else if (last.size() == 1 && w.size() >= 2 && IsSentenceEnd(third, second, language)) {
      if (depth != 0) {
        do_break = false;
      } else if (!in_quote && w.back() == '"') {
        do_break = true;
      } else {
        do_break = w.back() == '\'';
      }
    }

    if (do_break) {
      VLOG(1) << "Break point: '" << sentence << "'";
      sentences.push_back(sentence);
      sentence_begin = nullptr;
      depth = 0;
    }
  }
  if (sentence_begin != nullptr) {
    sentences.emplace_back(sentence_begin, sentence_end - sentence_begin);
  }
  CHECK(!sentences.empty());

  const char* pos = text.data();
  for (absl::string_view s : sentences) {
    VLOG(1) << "sentence: '" << s << "'";
    if (s.data() > pos) pieces->emplace_back(static_cast<int32_t>(s.data() - pos), 0);
    pieces->emplace_back(static_cast<int32_t>(s.size()), 1);
    pos = s.data() + s.size();
  }
  const char* text_end = text.data() + text.size();
  if (pos < text_end) pieces->emplace_back(static_cast<int32_t>(text_end - pos), 0);
  if (VLOG_IS_ON(2)) {
    const char* p = text.data();
    for (size_t i = first_piece; i < pieces->size(); ++i) {
      const SentencePiece& piece = (*pieces)[i];
      VLOG(2) << "'" << absl::string_view(p, piece.first) << "'";
      p += piece.first;
    }
  }
}

}  // namespace sentence_splitter_internal
}  // namespace translating
