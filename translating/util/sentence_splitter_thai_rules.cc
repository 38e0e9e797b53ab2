// Sentence rules of Thai text holding a Thai, Lao, Myanmar or Khmer
// character: white-space separated tokens are grouped into sentences where
// ThaiSentenceBreaker says so.
#include <string>
#include <vector>

#include "base/logging.h"
#include "nlp/preproc/internal/thai_sentence_breaker.h"
#include "translating/util/sentence_splitter_internal.h"

namespace translating {
namespace sentence_splitter_internal {

namespace {

bool IsThaiDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Token {
  size_t begin;
  size_t end;
  bool southeast_asian;  // holds a Thai, Lao, Myanmar or Khmer character
  std::string text;      // filled when the breaker is asked about it
};

const std::string& TokenText(absl::string_view text, Token* token) {
  if (token->text.empty()) token->text.assign(text.data() + token->begin, token->end - token->begin);
  return token->text;
}

// The first token at or after from; false when none is left.
bool NextToken(absl::string_view text, size_t from, Token* token) {
  size_t i = from;
  while (i < text.size() && IsThaiDelimiter(text[i])) ++i;
  if (i == text.size()) return false;
  size_t j = i;
  while (j < text.size() && !IsThaiDelimiter(text[j])) ++j;
  token->begin = i;
  token->end = j;
  token->southeast_asian = ContainsSoutheastAsianScript(text.substr(i, j - i));
  token->text.clear();
  return true;
}

}  // namespace

void SplitThaiText(absl::string_view text, std::vector<SentencePiece>* pieces) {
  ThaiSentenceBreaker breaker;
  const std::string strategy = kDefaultThaiStrategy;
  int64_t total = 0;
  size_t pos = 0;
  Token first, right;
  bool have_first = NextToken(text, 0, &first);
  while (have_first) {
    const size_t b = first.begin;
    if (b > pos) {
      pieces->emplace_back(static_cast<int32_t>(b - pos), 0);
      total += b - pos;
    }
    // Grow the group while the breaker joins its last token to the next.
    Token left = std::move(first);
    bool have_right;
    while ((have_right = NextToken(text, left.end, &right))) {
      if ((left.southeast_asian || right.southeast_asian) &&
          breaker.ShouldBeBroken(TokenText(text, &left), TokenText(text, &right), strategy)) {
        break;
      }
      std::swap(left, right);
    }
    pieces->emplace_back(static_cast<int32_t>(left.end - b), 1);
    total += left.end - b;
    pos = left.end;
    have_first = have_right;
    if (have_right) std::swap(first, right);
  }
  if (static_cast<int64_t>(text.size()) > total) {
    pieces->emplace_back(static_cast<int32_t>(text.size() - total), 0);
    total = text.size();
  }
  DCHECK(total == static_cast<int64_t>(text.size())) << "Text: '" << text << "'";
}

}  // namespace sentence_splitter_internal
}  // namespace translating
