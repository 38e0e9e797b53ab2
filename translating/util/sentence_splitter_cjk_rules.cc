// Sentence rules of Chinese and Japanese: a character scan that cuts after
// full-width and ideographic sentence marks.
#include "i18n/utf8/letter.h"
#include "news/repository/punctuation_mapper/punctuation_mapper.h"
#include "translating/util/sentence_splitter_internal.h"
#include "util/utf8/internal/encodingutils.h"

namespace translating {
namespace sentence_splitter_internal {

namespace {

constexpr absl::string_view kLeftCornerBracket = "\xE3\x80\x8C";   // U+300C 「
constexpr absl::string_view kRightCornerBracket = "\xE3\x80\x8D";  // U+300D 」

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the character at text[pos]: 1 for ASCII and NUL, never past the end.
size_t CharLengthAt(absl::string_view text, size_t pos) {
  const unsigned char lead = static_cast<unsigned char>(text[pos]);
  size_t n = lead < 0x80 ? 1 : EncodingUtils::UTF8FirstCharLength(text.data() + pos);
  if (n == 0) n = 1;
  return std::min(n, text.size() - pos);
}

}  // namespace

// The whole text is scanned by length: a NUL byte is an ordinary character,
// so text after it is split like any other.
void SplitAtCJKSentenceEnds(absl::string_view text, const SplitterSettings& settings,
                            std::vector<SentencePiece>* pieces) {
  size_t start = 0;
  size_t cur = 0;
  absl::string_view previous;
  bool in_quote = false;
  int depth = 0;
  while (cur < text.size()) {
    const size_t n = CharLengthAt(text, cur);
    const absl::string_view ch = text.substr(cur, n);
    // No ASCII character has a folded form, so only longer ones are looked up.
    absl::string_view mapped = n == 1 ? ch : MapPunctuation(ch);
    if (!settings.ignore_quotes) {
      if (mapped == "\"") {
        in_quote = !in_quote;
      } else if (mapped == "(") {
        ++depth;
      } else if (mapped == ")") {
        if (depth > 0) --depth;
      } else if (ch == kLeftCornerBracket) {
        in_quote = true;
      } else if (ch == kRightCornerBracket) {
        in_quote = false;
      }
    }
    size_t next = cur + n;
    if (n > 1 && IsCJKSentenceEnd(ch)) {
      if (EncodingUtils::UTF8StrLen(text.data() + start, static_cast<int32_t>(next - start)) >=
          settings.max_sentence_length) {
        in_quote = false;
        depth = 0;
      }
      if (depth == 0 && !in_quote) {
        const absl::string_view following =
            next < text.size() ? text.substr(next, CharLengthAt(text, next)) : absl::string_view();
        if (!(IsDigit(following) && IsDigit(previous))) {
          pieces->emplace_back(static_cast<int32_t>(next - start), 1);
          size_t skip_end = next;
          while (skip_end < text.size() && IsAsciiSpace(text[skip_end])) ++skip_end;
          if (skip_end > next) pieces->emplace_back(static_cast<int32_t>(skip_end - next), 0);
          mapped = absl::string_view();
          start = next = skip_end;
        }
      }
    }
    previous = mapped;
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
