/*
 * Provides the log text form of tokens, the blank splitter used by components, and SpliceTokens,
 * which the preprocessor uses to replace one list token by a component's output. The debug strings
 * escape token text through the log escaper and cap a sequence at 100 tokens. SpliceTokens does
 * all the offset bookkeeping, so components need only return text pieces.
 */
#include "nlp/preproc/upp2/universal_preproc_token.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

template <typename Container>
std::string SequenceDebugString(const Container& tokens) {
  std::string out;
  int count = 0;
  for (const UniversalPreprocToken& token : tokens) {
    // The check comes before printing, so the 101st token is never printed, only marked by " ...".
    if (count == 100) {
      out += " ...";
      break;
    }
    if (count > 0) out += ' ';
    out += TokenDebugString(token);
    ++count;
  }
  return out;
}

}  // namespace

std::string TokenDebugString(const UniversalPreprocToken& token) {
  return absl::StrCat(TextForLog(token.text), "\t", token.begin, "\t", token.end, "\t",
                      token.is_fixed ? "true" : "false");
}

std::ostream& operator<<(std::ostream& os, const UniversalPreprocToken& token) {
  return os << TokenDebugString(token);
}

std::string TokensDebugString(const UniversalPreprocTokenList& tokens) {
  return SequenceDebugString(tokens);
}

std::string TokensDebugString(const std::vector<UniversalPreprocToken>& tokens) {
  return SequenceDebugString(tokens);
}

std::string TextForLog(absl::string_view text) { return base::EscapeForLog(text); }

void AppendSpaceSplitTokens(absl::string_view text, std::vector<UniversalPreprocToken>* tokens) {
  // SkipEmpty drops the empty pieces between adjacent blanks and at the ends, so " a  b " yields
  // "a" and "b".
  for (absl::string_view piece : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    tokens->emplace_back(std::string(piece));
  }
}

UniversalPreprocTokenList::iterator SpliceTokens(const std::vector<UniversalPreprocToken>& splice,
                                                 UniversalPreprocTokenList* tokens,
                                                 UniversalPreprocTokenList::iterator at,
                                                 UniversalPreprocTokenList::iterator* after) {
  CHECK(!splice.empty());
  // Offsets restart from the replaced token's begin; the pieces' own begin and end are ignored.
  int32_t offset = at->begin;
  UniversalPreprocTokenList::iterator first = at;
  bool inserted_any = false;
  for (const UniversalPreprocToken& piece : splice) {
    const absl::string_view text = absl::StripAsciiWhitespace(piece.text);
    CHECK(!text.empty());
    const int32_t length = static_cast<int32_t>(text.size());
    // Each piece is inserted before `at`, so the pieces keep their order and `at` stays valid
    // until it is erased.
    UniversalPreprocTokenList::iterator it =
        tokens->emplace(at, std::string(text), piece.is_fixed, offset, offset + length);
    if (!inserted_any) first = it;
    inserted_any = true;
    offset += length;
  }
  // Worked: for the token "abc" at 0..3 with the single piece "ab", offset ends at 2, which is not
  // 3, so the process ends.
  if (offset != at->end) {
    ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
            .AppendCheckFailure("offset == token->end")
        << "invalid token splice:\n'" << TokensDebugString(splice) << "'\n"
        << "original text: '" << TextForLog(at->text) << "'";
  }
  // erase returns the token that followed the replaced one, which is what *after receives.
  UniversalPreprocTokenList::iterator next = tokens->erase(at);
  if (after != nullptr) *after = next;
  return first;
}

}  // namespace universal_preprocessor
}  // namespace nlp
