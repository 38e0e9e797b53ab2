/*
 * Marks tokens fixed, which SplitScriptRuns then leaves whole, and cuts recognised HTML tags out
 * as fixed tokens. ProtectToken runs a fixed order of tests on one unfixed token and marks it on
 * the first test that passes; if none passes, it stays unchanged. SplitMarkupTags works only on
 * the first token of a list. All patterns are compiled once in the constructor, and a bad pattern
 * ends the process.
 */
#include "nlp/preproc/upp2/token_protection.h"

#include <algorithm>
#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/email_grammar.h"
#include "nlp/preproc/upp2/upp2_vlog.h"
#include "nlp/preproc/upp2/url_recognition.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Added to the abbreviation pattern's classes so that letters of these scripts count alongside
// [:alnum:] and [:alpha:].
constexpr char kScriptClasses[] =
    "\\p{Latin}\\p{Cyrillic}\\p{Greek}\\p{Arabic}\\p{Armenian}\\p{Georgian}\\p{Hebrew}"
    "\\p{Bengali}\\p{Tamil}\\p{Telugu}\\p{Kannada}\\p{Gujarati}\\p{Malayalam}\\p{Gurmukhi}"
    "\\p{Devanagari}\\p{Sinhala}\\p{Khmer}\\p{Thai}\\p{Tibetan}\\p{Oriya}\\p{Myanmar}\\p{Lao}"
    "\\p{Ethiopic}\\p{Cherokee}\\p{Canadian_Aboriginal}";

// Characters that may not end a URL or an e-mail address.
constexpr absl::string_view kUrlFinalPunctuation = ",.!?:;|\\\"'`()[]<>{}";

std::unique_ptr<RE2> Compile(const std::string& pattern) {
  auto re = std::make_unique<RE2>(pattern);
  CHECK(re->ok()) << "Bad pattern " << pattern << ": " << re->error();
  return re;
}

bool HasDigit(absl::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); });
}

// Only ASCII whitespace counts, so text made of non-ASCII blanks still has non-whitespace.
bool HasNonWhitespace(absl::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return !absl::ascii_isspace(static_cast<unsigned char>(c)); });
}

// True when the text is exactly one character, with an undecodable first byte counting as one.
// Thus "é" (2 bytes) and "\xff" are single, but "ab" is not.
bool IsSingleCharacter(absl::string_view text) {
  if (text.empty()) return false;
  char32 cp = 0;
  int32_t n = DecodeRuneN(&cp, text.data(), static_cast<int32_t>(text.size()));
  if (n <= 0) n = 1;
  return static_cast<size_t>(n) == text.size();
}

bool IsUrlOrEmail(absl::string_view text) {
  if (IsGoodUrl(text)) {
    UPP2_VLOG(1) << "Is good url: " << TextForLog(text);
    return true;
  }
  if (IsGoodEmail(text)) {
    UPP2_VLOG(1) << "Is good email: " << TextForLog(text);
    return true;
  }
  return false;
}

}  // namespace

// The abbreviation pattern needs one or more groups of 1 to 4 letters or digits, each followed by
// a dot, then 1 or 2 letters and a dot. So "U.S." matches but "usw." does not. Only a and br count
// as tag names.
TokenProtection::TokenProtection(const UniversalTokenMatcher* token_matcher)
    : token_matcher_(token_matcher),
      word_re_(Compile(R"((\w+))")),
      number_re_(Compile(R"(([\+\-]?\.?)(\d+)([,\.]\d+)*(\+?))")),
      cardinal_re_(Compile(R"(\d+\.)")),
      fraction_re_(Compile(R"([\+\-]?\d+(/\d+)+)")),
      time_re_(Compile(R"(\d{1,2}:\d{2}(:\d{2})?)")),
      phone_re_(Compile(R"((\+\d{1,2})?\(\d{3}\)(\d{3}|[A-Z]{3})\-(\d{4}|[A-Z]{4}))")),
      abbreviation_re_(
          Compile(absl::StrCat("-?([[:alnum:]", kScriptClasses, "]{1,4}\\.-?)+[[:alpha:]",
                               kScriptClasses, "]{1,2}\\."))),
      hashtag_re_(Compile(R"([@#][_a-zA-Z]+([\_da-zA-Z]*))")),
      html_tag_re_(Compile(R"(</[A-Za-z]+>|<[A-Za-z]+(\b[^>]*)?/?>)")),
      html_tag_names_({"a", "br"}) {}

bool TokenProtection::IsMarkupTag(absl::string_view text) const {
  if (text.empty()) return false;
  // A closing tag's name begins after "</" and any other after "<". The name ends at the first
  // blank, '/' or '>', so "<br/>" gives br and "<a x>" gives a.
  const size_t name_start = text.size() > 1 && absl::StartsWith(text, "</") ? 2 : 1;
  size_t name_end = text.find_first_of(" />", name_start);
  if (name_end == absl::string_view::npos) name_end = text.size();
  const absl::string_view name =
      name_start <= name_end ? text.substr(name_start, name_end - name_start) : absl::string_view();
  UPP2_VLOG(1) << "potential tagname: " << TextForLog(name);
  const std::string lower = UniLib::LowercaseString(name.data(), static_cast<int32_t>(name.size()));
  // The lowercased name must be a known tag name and the whole candidate must match html_tag_re_,
  // so "<BR>" passes and "<b>" does not.
  if (html_tag_names_.count(lower) == 0 ||
      !RE2::FullMatch(re2::StringPiece(text.data(), text.size()), *html_tag_re_))
    return false;
  UPP2_VLOG(1) << "Found tag: '" << TextForLog(text) << "'";
  return true;
}

void TokenProtection::SplitMarkupTags(UniversalPreprocTokenList* tokens) const {
  if (tokens->empty()) return;
  UniversalPreprocTokenList::iterator current = tokens->begin();
  if (current->is_fixed) return;
  size_t p = 0;
  while (true) {
    const std::string& text = current->text;
    const size_t open = text.find('<', p);
    if (open == std::string::npos) return;
    const size_t close = text.find('>', open);
    if (close == std::string::npos) return;
    const absl::string_view candidate = absl::string_view(text).substr(open, close - open + 1);
    if (!IsMarkupTag(candidate)) {
      // A bracket pair that is not a tag is stepped over, and the search resumes after its '>'.
      p = close + 1;
      continue;
    }
    const absl::string_view prefix = absl::string_view(text).substr(0, open);
    const absl::string_view suffix = absl::string_view(text).substr(close + 1);
    const int32_t begin = current->begin;
    const bool fixed = current->is_fixed;
    // Pieces are inserted before current, which keeps list order, and current is erased only after
    // its end is read. For example, "x<br>y" at offset 0 becomes x [0,1), fixed <br> [1,5) and y
    // [5,6).
    if (HasNonWhitespace(prefix)) {
      tokens->emplace(current, std::string(prefix), fixed, begin,
                      begin + static_cast<int32_t>(prefix.size()));
    }
    const int32_t tag_begin = begin + static_cast<int32_t>(open);
    tokens->emplace(current, std::string(candidate), true, tag_begin,
                    tag_begin + static_cast<int32_t>(candidate.size()));
    UniversalPreprocTokenList::iterator suffix_token = tokens->end();
    if (HasNonWhitespace(suffix)) {
      suffix_token = tokens->emplace(current, std::string(suffix), fixed,
                                     begin + static_cast<int32_t>(close + 1), current->end);
    }
    tokens->erase(current);
    // A blank or empty remainder ends the scan; otherwise the suffix is searched from its start.
    if (suffix_token == tokens->end()) return;
    current = suffix_token;
    p = 0;
  }
}

void TokenProtection::ProtectToken(const UniversalPreprocTokenList& tokens,
                                   UniversalPreprocTokenList::iterator position) const {
  UniversalPreprocToken& token = *position;
  if (token.is_fixed) return;
  const std::string& text = token.text;
  if (IsSingleCharacter(text)) {
    UPP2_VLOG(1) << "Fix single char token " << TextForLog(text);
  } else if (RE2::FullMatch(text, *word_re_)) {
    UPP2_VLOG(1) << "Fix alpha token " << TextForLog(text);
  } else if (HasDigit(text) &&
             (RE2::FullMatch(text, *number_re_) || RE2::FullMatch(text, *fraction_re_) ||
              RE2::FullMatch(text, *time_re_) || RE2::FullMatch(text, *phone_re_))) {
    UPP2_VLOG(1) << "Fix number token " << TextForLog(text);
  } else if (HasDigit(text) && std::next(position) != tokens.end() &&
             RE2::FullMatch(text, *cardinal_re_)) {
    UPP2_VLOG(1) << "Fix cardinal token " << TextForLog(text);
  } else if (token_matcher_->Match(text)) {
    UPP2_VLOG(1) << "Fix TokenMatch-listed token " << TextForLog(text);
  } else if (absl::EndsWith(text, ".") && RE2::FullMatch(text, *abbreviation_re_)) {
    UPP2_VLOG(1) << "Fix abbreviation token " << TextForLog(text);
  } else if (absl::StrContains(text, ".") &&
             kUrlFinalPunctuation.find(text.back()) == absl::string_view::npos &&
             IsUrlOrEmail(text)) {
    UPP2_VLOG(1) << "Fix url/email token " << TextForLog(text);
  } else if (!text.empty() && (text[0] == '@' || text[0] == '#') &&
             RE2::FullMatch(text, *hashtag_re_)) {
    UPP2_VLOG(1) << "Fix twitter hashtag or link";
  } else {
    return;
  }
  token.is_fixed = true;
}

}  // namespace universal_preprocessor
}  // namespace nlp
