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
};

}  // namespace

void SplitThaiText(absl::string_view text, std::vector<SentencePiece>* pieces) {
  ThaiSentenceBreaker breaker;
  const std::string strategy = kDefaultThaiStrategy;
  std::vector<Token> tokens;
  for (size_t i = 0; i < text.size();) {
    if (IsThaiDelimiter(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && !IsThaiDelimiter(text[j])) ++j;
    tokens.push_back({i, j, ContainsSoutheastAsianScript(text.substr(i, j - i))});
    i = j;
  }

  int64_t total = 0;
  size_t pos = 0;
  for (size_t i = 0; i < tokens.size();) {
    const size_t b = tokens[i].begin;
    if (b > pos) {
      pieces->emplace_back(static_cast<int32_t>(b - pos), 0);
      total += b - pos;
    }
    size_t last = i;
    while (last + 1 < tokens.size()) {
      const Token& left = tokens[last];
      const Token& right = tokens[last + 1];
      if ((left.southeast_asian || right.southeast_asian) &&
          breaker.ShouldBeBroken(std::string(text.substr(left.begin, left.end - left.begin)),
                                 std::string(text.substr(right.begin, right.end - right.begin)),
                                 strategy)) {
        break;
      }
      ++last;
    }
    pieces->emplace_back(static_cast<int32_t>(tokens[last].end - b), 1);
    total += tokens[last].end - b;
    pos = tokens[last].end;
    i = last + 1;
  }
  if (static_cast<int64_t>(text.size()) > total) {
    pieces->emplace_back(static_cast<int32_t>(text.size() - total), 0);
    total = text.size();
  }
  DCHECK(total == static_cast<int64_t>(text.size())) << "Text: '" << text << "'";
}

}  // namespace sentence_splitter_internal
}  // namespace translating
