// Sentence rules of Thai text holding a Thai, Lao, Myanmar or Khmer
// character: white-space separated tokens are grouped into sentences where
// ThaiSentenceBreaker says so.
#include <string>
#include <vector>

#include "base/logging.h"
#include "nlp/preproc/internal/thai_sentence_breaker.h"
#include "util/utf8/internal/unicodetext.h"
#include "translating/util/sentence_splitter_internal.h"

namespace translating {
namespace sentence_splitter_internal {

namespace {

// Every delimiter is at most ' ', so most bytes are settled by one test.
bool IsThaiDelimiter(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}

// A token of the text. The breaker sees each token twice (as the right piece
// of one pair and the left piece of the next), so its view of the token is
// made once. Tokens live in fixed slots: view may point into repaired.
struct Token {
  size_t begin;
  size_t end;
  bool southeast_asian;  // holds a Thai, Lao, Myanmar or Khmer character
  bool prepared;         // view and repaired are set
  std::string repaired;  // the token made interchange-valid, when it was not
  UnicodeText view;      // the token as the breaker reads it
};

absl::string_view TokenBytes(absl::string_view text, const Token& token) {
  return text.substr(token.begin, token.end - token.begin);
}

// A token of interchange-valid text is interchange-valid itself (validity is
// a property of each character), so it is viewed as it is.
const UnicodeText& PreparedView(absl::string_view text, bool interchange_valid, Token* token) {
  if (!token->prepared) {
    const absl::string_view bytes = TokenBytes(text, *token);
    if (interchange_valid) {
      token->view.PointToUTF8(bytes.data(), static_cast<int32_t>(bytes.size()));
    } else {
      ThaiSentenceBreaker::PrepareText(bytes, &token->repaired, &token->view);
    }
    token->prepared = true;
  }
  return token->view;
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
  token->prepared = false;
  return true;
}

}  // namespace

void SplitThaiText(absl::string_view text, bool interchange_valid,
                   std::vector<SentencePiece>* pieces) {
  ThaiSentenceBreaker breaker;
  const std::string strategy = kDefaultThaiStrategy;
  int64_t total = 0;
  size_t pos = 0;
  // The group's last token and the next one take turns in the two slots.
  Token slots[2];
  int last = 0;
  bool have_first = NextToken(text, 0, &slots[last]);
  while (have_first) {
    const size_t b = slots[last].begin;
    if (b > pos) {
      pieces->emplace_back(static_cast<int32_t>(b - pos), 0);
      total += b - pos;
    }
    // Grow the group while the breaker joins its last token to the next.
    bool have_right;
    while ((have_right = NextToken(text, slots[last].end, &slots[1 - last]))) {
      Token& left = slots[last];
      Token& right = slots[1 - last];
      if ((left.southeast_asian || right.southeast_asian) &&
          breaker.ShouldBeBrokenPrepared(PreparedView(text, interchange_valid, &left),
                                         PreparedView(text, interchange_valid, &right),
                                         TokenBytes(text, left), TokenBytes(text, right),
                                         strategy)) {
        break;
      }
      last = 1 - last;
    }
    const size_t end = slots[last].end;
    pieces->emplace_back(static_cast<int32_t>(end - b), 1);
    total += end - b;
    pos = end;
    have_first = have_right;
    if (have_right) last = 1 - last;  // the next token starts the next group
  }
  if (static_cast<int64_t>(text.size()) > total) {
    pieces->emplace_back(static_cast<int32_t>(text.size() - total), 0);
    total = text.size();
  }
  DCHECK(total == static_cast<int64_t>(text.size())) << "Text: '" << text << "'";
}

}  // namespace sentence_splitter_internal
}  // namespace translating
