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

// Walks the maximal runs of non-white-space characters of a text; for Korean
// each run is further cut after every "…" (SplitAfterEllipses).
//
// ASCII bytes are classified inline (White_Space in ASCII is U+0009..U+000D
// and U+0020); the property tables answer from the first other byte on.
class WordWalker {
 public:
  WordWalker(absl::string_view text, bool split_after_ellipses)
      : p_(text.data()), rest_(static_cast<int32_t>(text.size())),
        split_after_ellipses_(split_after_ellipses) {}

  // False when no word is left.
  bool Next(absl::string_view* word) {
    if (split_after_ellipses_ && pending_) {
      *word = TakeEllipsisPiece();
      return true;
    }
    const int32_t space = SpanSpace(p_, rest_);
    p_ += space;
    rest_ -= space;
    if (rest_ == 0) return false;
    int32_t length = SpanNotSpace(p_, rest_);
    if (length == 0) length = 1;  // never stall, whatever the tables answer
    const absl::string_view run(p_, length);
    p_ += length;
    rest_ -= length;
    if (!split_after_ellipses_) {
      *word = run;
      return true;
    }
    run_ = run;
    pending_ = true;
    *word = TakeEllipsisPiece();
    return true;
  }

 private:
  static bool IsAsciiSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

  static int32_t SpanSpace(const char* s, int32_t len) {
    int32_t i = 0;
    while (i < len && static_cast<unsigned char>(s[i]) < 0x80) {
      if (!IsAsciiSpace(static_cast<unsigned char>(s[i]))) return i;
      ++i;
    }
    return i == len ? i : i + WhitespaceSpan(s + i, len - i);
  }

  static int32_t SpanNotSpace(const char* s, int32_t len) {
    int32_t i = 0;
    while (i < len && static_cast<unsigned char>(s[i]) < 0x80) {
      if (IsAsciiSpace(static_cast<unsigned char>(s[i]))) return i;
      ++i;
    }
    return i == len ? i : i + WhitespaceSpanNot(s + i, len - i);
  }

  absl::string_view TakeEllipsisPiece() {
    const size_t found = run_.find(kEllipsis);
    if (found == absl::string_view::npos) {
      pending_ = false;
      return run_;
    }
    const absl::string_view piece = run_.substr(0, found + kEllipsis.size());
    run_.remove_prefix(piece.size());
    return piece;
  }

  const char* p_;
  int32_t rest_;
  const bool split_after_ellipses_;
  absl::string_view run_;  // rest of the current run (Korean)
  bool pending_ = false;   // run_ still has pieces to give
};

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

std::vector<absl::string_view> WhitespaceWords(absl::string_view text) {
  std::vector<absl::string_view> words;
  WordWalker walker(text, /*split_after_ellipses=*/false);
  absl::string_view w;
  while (walker.Next(&w)) words.push_back(w);
  return words;
}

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
  WordWalker walker(text, language == i18n::languages::KOREAN);
  absl::string_view w;
  if (!walker.Next(&w)) return;

  const char* sentence_begin = nullptr;  // null: no current sentence
  const char* sentence_end = nullptr;
  // Characters of the current sentence up to counted_end, brought up to date
  // only where the length matters (each byte is counted once).
  int64_t sentence_chars = 0;
  const char* counted_end = nullptr;
  int depth = 0;
  bool in_quote = false;
  const char* pos = text.data();  // end of the last piece
  bool any_sentence = false;
  auto emit_sentence = [&](absl::string_view s) {
    VLOG(1) << "sentence: '" << s << "'";
    if (s.data() > pos) pieces->emplace_back(static_cast<int32_t>(s.data() - pos), 0);
    pieces->emplace_back(static_cast<int32_t>(s.size()), 1);
    pos = s.data() + s.size();
    any_sentence = true;
  };

  do {
    VLOG(1) << "Word: '" << w << "'";
    // An empty piece (after a Korean "…" ending its word) changes nothing.
    if (w.empty()) continue;
    if (sentence_begin == nullptr) {
      sentence_begin = w.data();
      counted_end = w.data();
      sentence_chars = 0;
    }
    sentence_end = w.data() + w.size();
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
      sentence_chars += EncodingUtils::UTF8StrLen(
          counted_end, static_cast<int32_t>(sentence_end - counted_end));
      counted_end = sentence_end;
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
      emit_sentence(sentence);
      sentence_begin = nullptr;
      depth = 0;
    }
  } while (walker.Next(&w));
  if (sentence_begin != nullptr) {
    emit_sentence(absl::string_view(sentence_begin, sentence_end - sentence_begin));
  }
  // Every word ends up in a sentence.
  if (!any_sentence) LOG(FATAL).AppendCheckFailure("!sentences.empty()");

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
