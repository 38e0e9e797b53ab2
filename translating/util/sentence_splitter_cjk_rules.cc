// Sentence rules of Chinese and Japanese: a character scan that cuts after
// full-width and ideographic sentence marks.
#include <atomic>
#include <cstdint>

#include "i18n/utf8/letter.h"
#include "news/repository/punctuation_mapper/punctuation_mapper.h"
#include "translating/util/sentence_splitter_internal.h"
#include "util/utf8/internal/encodingutils.h"

namespace translating {
namespace sentence_splitter_internal {

namespace {

constexpr char32_t kLeftCornerBracket = 0x300C;   // 「
constexpr char32_t kRightCornerBracket = 0x300D;  // 」

// What the scan needs to know of a character: its punctuation-folded form
// is a quotation mark, "(" or ")"; it is a CJK sentence end; it is a digit
// (a digit has no folded form, and no folded form is a digit).
enum CharClass : uint8_t {
  kQuote = 1,
  kOpen = 2,
  kClose = 4,
  kCJKEnd = 8,
  kDigit = 16,
  kKnown = 128,
};

uint8_t ComputeClass(absl::string_view ch) {
  const absl::string_view mapped = MapPunctuation(ch);
  uint8_t c = kKnown;
  if (mapped == "\"") c |= kQuote;
  if (mapped == "(") c |= kOpen;
  if (mapped == ")") c |= kClose;
  if (IsCJKSentenceEnd(ch)) c |= kCJKEnd;
  if (IsDigit(ch)) c |= kDigit;
  return c;
}

// Classes of the Basic Multilingual Plane, filled on first sight. Entries
// only ever go from 0 to their one value, so relaxed atomics suffice.
std::atomic<uint8_t> bmp_classes[0x10000];

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The character at text[pos] (whole, as the text is structurally valid; a
// NUL byte is a character of one byte): its length, code point and class.
struct Char {
  size_t length;
  char32_t cp;
  uint8_t cls;
};

Char CharAt(absl::string_view text, size_t pos) {
  const unsigned char lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    uint8_t cls = kKnown;
    if (lead == '"') cls |= kQuote;
    if (lead == '(') cls |= kOpen;
    if (lead == ')') cls |= kClose;
    if (lead >= '0' && lead <= '9') cls |= kDigit;
    return {1, lead, cls};
  }
  size_t n = EncodingUtils::UTF8FirstCharLength(text.data() + pos);
  n = std::min(std::max<size_t>(n, 1), text.size() - pos);
  char32_t cp = 0xFFFD;
  if (n == 2) {
    cp = ((lead & 0x1F) << 6) | (text[pos + 1] & 0x3F);
  } else if (n == 3) {
    cp = ((lead & 0x0F) << 12) | ((text[pos + 1] & 0x3F) << 6) | (text[pos + 2] & 0x3F);
  }
  const absl::string_view ch = text.substr(pos, n);
  if (n == 2 || n == 3) {
    uint8_t cls = bmp_classes[cp].load(std::memory_order_relaxed);
    if (cls == 0) {
      cls = ComputeClass(ch);
      bmp_classes[cp].store(cls, std::memory_order_relaxed);
    }
    return {n, cp, cls};
  }
  return {n, cp, ComputeClass(ch)};
}

}  // namespace

// The whole text is scanned by length: a NUL byte is an ordinary character,
// so text after it is split like any other.
void SplitAtCJKSentenceEnds(absl::string_view text, const SplitterSettings& settings,
                            std::vector<SentencePiece>* pieces) {
  size_t start = 0;
  size_t cur = 0;
  bool previous_is_digit = false;
  bool in_quote = false;
  int depth = 0;
  // Characters from start to counted_end, brought up to date at end marks.
  int64_t chars = 0;
  size_t counted_end = 0;
  while (cur < text.size()) {
    const Char ch = CharAt(text, cur);
    if (!settings.ignore_quotes) {
      if (ch.cls & kQuote) {
        in_quote = !in_quote;
      } else if (ch.cls & kOpen) {
        ++depth;
      } else if (ch.cls & kClose) {
        if (depth > 0) --depth;
      } else if (ch.cp == kLeftCornerBracket) {
        in_quote = true;
      } else if (ch.cp == kRightCornerBracket) {
        in_quote = false;
      }
    }
    size_t next = cur + ch.length;
    bool is_digit = (ch.cls & kDigit) != 0;
    if (ch.cls & kCJKEnd) {
      chars += EncodingUtils::UTF8StrLen(text.data() + counted_end,
                                         static_cast<int32_t>(next - counted_end));
      counted_end = next;
      if (chars >= settings.max_sentence_length) {
        in_quote = false;
        depth = 0;
      }
      if (depth == 0 && !in_quote) {
        const bool following_is_digit =
            next < text.size() && (CharAt(text, next).cls & kDigit) != 0;
        if (!(following_is_digit && previous_is_digit)) {
          pieces->emplace_back(static_cast<int32_t>(next - start), 1);
          size_t skip_end = next;
          while (skip_end < text.size() && IsAsciiSpace(text[skip_end])) ++skip_end;
          if (skip_end > next) pieces->emplace_back(static_cast<int32_t>(skip_end - next), 0);
          is_digit = false;
          start = next = counted_end = skip_end;
          chars = 0;
        }
      }
    }
    previous_is_digit = is_digit;
    cur = next;
  }
  if (cur > start) {
    // A rest without any non-white-space character is not a sentence.
    const absl::string_view rest = text.substr(start, cur - start);
    const bool blank = WhitespaceSpan(rest.data(), static_cast<int32_t>(rest.size())) ==
                       static_cast<int32_t>(rest.size());
    pieces->emplace_back(static_cast<int32_t>(cur - start), blank ? 0 : 1);
  }
}

}  // namespace sentence_splitter_internal
}  // namespace translating
