/*
 * Rewrites vectors of preprocessor tokens in three passes. Each pass builds a fresh token vector
 * and, when bookkeeping is on, a parallel group vector, then swaps both into place. Hyphen
 * splitting decides on the normalized text but hands the original token to the universal
 * preprocessor's hyphen splitter. Blank splitting first turns blanks into spaces byte for byte, so
 * cut positions are also offsets into the source. Post-normalization rewrites each token's text
 * and drops the tokens it empties.
 */
#include "nlp/preproc/internal/upp_token_passes.h"

#include <algorithm>
#include <utility>

#include "absl/strings/match.h"
#include "absl/strings/str_replace.h"
#include "base/logging.h"
#include "i18n/languages/language_enum.h"
#include "i18n/utf8/letter.h"
#include "nlp/preproc/internal/loggable_text.h"
#include "nlp/preproc/internal/tamil_ending_stripping.h"
#include "nlp/preproc/internal/unicode_normalizer.h"
#include "nlp/preproc/upp2/check_text.h"
#include "nlp/preproc/upp2/email_grammar.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "nlp/preproc/upp2/url_recognition.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace {

using universal_preprocessor::UniversalPreprocessor2;
using universal_preprocessor::UniversalPreprocToken;

constexpr char32 kEthiopicWordspace = 0x1361;

// U+1362 is not in this list, and the tests expect it to stay inside its token.
bool IsBlank(char32 cp) {
  return (cp >= 0x2000 && cp <= 0x200B) || IsWhitespaceCodepoint(cp) || cp == 0x1360 ||
         cp == 0x1361 || cp == 0x1368 || cp == 0x200E || cp == 0x200F || cp == 0x205F ||
         cp == 0xFE73 || cp == 0xFEFF || !UniLib::IsInterchangeValidCodepoint(cp);
}

// Decodes the code point at *i and advances past it; an invalid sequence
// yields -1 and advances by exactly one byte.
UChar32 Next(absl::string_view text, int32_t* i) {
  const int32_t start = *i;
  UChar32 cp;
  U8_NEXT(text.data(), *i, static_cast<int32_t>(text.size()), cp);
  // U8_NEXT can consume several bytes of a malformed sequence. Going back to start + 1 makes each
  // bad byte its own one-byte step, so a valid character right after it is still decoded.
  if (cp < 0) *i = start + 1;
  return cp;
}

// Blank characters become as many spaces as they have bytes.
std::string BlanksToSpaces(absl::string_view text) {
  std::string out;
  out.reserve(text.size());
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  while (i < length) {
    const int32_t start = i;
    const UChar32 cp = Next(text, &i);
    // A doubled U+1361 is copied whole, all six bytes, before the blank test can turn it into
    // spaces. A single U+1361 becomes three spaces. The i < length test skips the look-ahead at
    // the end of the text.
    if (cp == kEthiopicWordspace && i < length) {
      int32_t j = i;
      if (Next(text, &j) == kEthiopicWordspace) {
        out.append(text.data() + start, j - start);
        i = j;
        continue;
      }
    }
    // A bad byte has a negative cp and is copied unchanged rather than treated as blank. Writing
    // one space per byte keeps the output as long as the input; for example, U+3000 gives three
    // spaces.
    if (cp >= 0 && IsBlank(static_cast<char32>(cp))) {
      out.append(i - start, ' ');
    } else {
      out.append(text.data() + start, i - start);
    }
  }
  return out;
}

}  // namespace

bool LooksLikeUrlOrEmail(absl::string_view s) {
  // Returning here also keeps s.back() from running on an empty string, which has no '.'.
  if (s.find('.') == absl::string_view::npos) return false;
  static constexpr absl::string_view kExcludedLast(",.!?:;|\\\"'`()[]<>{}");
  if (kExcludedLast.find(s.back()) != absl::string_view::npos) return false;
  return universal_preprocessor::IsGoodUrl(s) || universal_preprocessor::IsGoodEmail(s);
}

void SplitHyphenatedTokens(UppTokens* tokens, std::vector<int32_t>* rift_groups) {
  // An empty group vector means no bookkeeping. Otherwise it needs one entry per token, because it
  // is indexed by i.
  const bool bookkeeping = !rift_groups->empty();
  UppTokens out;
  std::vector<int32_t> groups;
  UppTokens pieces;
  for (size_t i = 0; i < tokens->size(); ++i) {
    UniversalPreprocToken& token = (*tokens)[i];
    const std::string normalized = UnicodeNormalizer::Normalize(token.text);
    VLOG(1) << LoggableText(token.text) << " ==> " << LoggableText(normalized);
    size_t produced = 1;
    // Decisions use the normalized text, so a character that normalizes to '-' counts as a hyphen.
    // A token kept whole still keeps its original text.
    if (normalized.find('-') == std::string::npos || LooksLikeUrlOrEmail(normalized)) {
      out.push_back(std::move(token));
    } else if (normalized == "-") {
      // A token that normalizes to a lone hyphen is replaced by "--" with its span unchanged; for
      // example, "-" at 3-4 stays at 3-4.
      token.text = "--";
      out.push_back(std::move(token));
    } else {
      // The splitter receives a copy of the original, un-normalized token. produced records how
      // many pieces came back, so each piece gets the source token's group.
      UniversalPreprocessor2::GetSingleton()->Process(i18n::languages::UNKNOWN_LANGUAGE,
                                                      "upp1_hyphen_splitter", {token}, &pieces);
      produced = pieces.size();
      for (UniversalPreprocToken& piece : pieces) out.push_back(std::move(piece));
    }
    if (bookkeeping) groups.insert(groups.end(), produced, (*rift_groups)[i]);
  }
  tokens->swap(out);
  if (bookkeeping) rift_groups->swap(groups);
}

void SplitTokensAtBlanks(UppTokens* tokens, std::vector<int32_t>* rift_groups) {
  const bool bookkeeping = !rift_groups->empty();
  UppTokens out;
  std::vector<int32_t> groups;
  for (size_t i = 0; i < tokens->size(); ++i) {
    UniversalPreprocToken& token = (*tokens)[i];
    const std::string text = BlanksToSpaces(token.text);
    // No space means no blank was found, so text equals the token's own text.
    if (text.find(' ') == std::string::npos) {
      token.text = text;
      out.push_back(std::move(token));
      if (bookkeeping) groups.push_back((*rift_groups)[i]);
      continue;
    }
    size_t start = 0;
    while (start < text.size()) {
      size_t stop = text.find(' ', start);
      if (stop == std::string::npos) stop = text.size();
      // Runs of spaces and leading or trailing blanks produce no empty tokens. A token made only
      // of blanks produces none, and its group is dropped with it.
      if (stop > start) {
        const int32_t begin = token.begin + static_cast<int32_t>(start);
        // Pieces are built with is_fixed false, whatever the source token had.
        out.emplace_back(text.substr(start, stop - start), false, begin,
                         begin + static_cast<int32_t>(stop - start));
        if (bookkeeping) groups.push_back((*rift_groups)[i]);
      }
      start = stop + 1;
    }
  }
  tokens->swap(out);
  if (bookkeeping) rift_groups->swap(groups);
}

std::string PostNormalizeText(int32_t language, absl::string_view text) {
  std::string result = UnicodeNormalizer::Normalize(text);
  // The punctuation replacements, then the script rows, in order. No
  // replacement writes (or completes) a sequence that another one replaces,
  // so one left-to-right pass over the table gives the same text as one
  // pass per row. Every replaced sequence is non-ASCII.
  static const auto* const kReplacements =
      new std::vector<std::pair<absl::string_view, absl::string_view>>{
          {"\u3002", "."},
          {"\u3001", ","},
          {"\u301C", "--"},
          {"\u2026", "..."},
          {"\u0EB3", "\u0ECD\u0EB2"},
          {"\u0EDD", "\u0EAB\u0EA1"},
          {"\u1361\u1361", "\u1362"},
          {"\u09F7", "."},
          {"\u0B94", "\u0B92\u0BD7"},
          {"\u0BCA", "\u0BC6\u0BBE"},
          {"\u0BCB", "\u0BC7\u0BBE"},
          {"\u0BCC", "\u0BC6\u0BD7"},
          {"\u0F08", "\u0F0B."},
          {"\u0F0D", "\u0F0B."},
          {"\u0F0E", "\u0F0B."},
          {"\u0F0F", "\u0F0B."},
          {"\u0F11", "\u0F0B."},
          {"\u0F14", "\u0F0B,"},
      };
  // Every key in kReplacements is non-ASCII, so all-ASCII text can skip the replacement scan.
  const bool ascii = std::all_of(result.begin(), result.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) absl::StrReplaceAll(*kReplacements, &result);
  if (language == i18n::languages::TAMIL) {
    std::string stripped;
    // Tamil endings are stripped after the replacements, so StripTamilEndings sees the two-part
    // vowel signs; for example, U+0BCA has already become U+0BC6 U+0BBE.
    StripTamilEndings(result, &stripped);
    result.swap(stripped);
    VLOG(3) << "Input after performing Tamil normalization:" << LoggableText(result);
  }
  return result;
}

void PostNormalize(int32_t language, UppTokens* tokens, std::vector<int32_t>* rift_groups) {
  const bool bookkeeping = !rift_groups->empty();
  UppTokens out;
  std::vector<int32_t> groups;
  for (size_t i = 0; i < tokens->size(); ++i) {
    UniversalPreprocToken& token = (*tokens)[i];
    // The span is left as it is even when the text changes length, as when U+0EB3 (three bytes)
    // becomes six bytes.
    token.text = PostNormalizeText(language, token.text);
    // An emptied token is dropped along with its group, so the two vectors stay parallel.
    if (token.text.empty()) continue;
    out.push_back(std::move(token));
    if (bookkeeping) groups.push_back((*rift_groups)[i]);
  }
  tokens->swap(out);
  if (bookkeeping) {
    rift_groups->swap(groups);
    CHECK_WITH_TEXT(tokens->size() == rift_groups->size(), "tokens->size() == rift_groups->size()");
  }
}

}  // namespace nlp
