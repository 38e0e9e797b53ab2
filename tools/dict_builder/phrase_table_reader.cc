#include "tools/dict_builder/phrase_table_reader.h"

#include <cmath>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "unicode/ucasemap.h"

namespace translating::dict_builder {
namespace {

// Splits a phrase at single spaces; false with *why when a word is empty.
bool SplitPhrase(absl::string_view phrase, const char* side, std::vector<std::string>* words,
                 std::string* why) {
  if (phrase.empty()) {
    *why = absl::StrCat("empty ", side, " phrase");
    return false;
  }
  *words = absl::StrSplit(phrase, ' ');
  for (const std::string& w : *words) {
    if (w.empty()) {
      *why = absl::StrCat("empty word in the ", side,
                          " phrase (words are separated by single spaces)");
      return false;
    }
  }
  if (words->size() > static_cast<size_t>(kMaxPhraseWords)) {
    *why = absl::StrCat(side, " phrase has ", words->size(), " words, at most ",
                        kMaxPhraseWords, " are allowed");
    return false;
  }
  return true;
}

bool ParseLine(absl::string_view line, const std::string& source_lang, CharacterSet* chars,
               PhrasePair* pair, std::string* why) {
  const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
  if (fields.size() != 3) {
    *why = absl::StrCat("expected 3 tab-separated fields, found ", fields.size());
    return false;
  }
  CharacterSet line_chars = *chars;
  for (absl::string_view field : {fields[0], fields[1]}) {
    if (!line_chars.Add(field, why)) return false;
  }
  const std::string source = LowerCaseFor(source_lang, fields[0]);
  if (!line_chars.Add(source, why)) return false;
  if (!SplitPhrase(source, "source", &pair->source, why) ||
      !SplitPhrase(fields[1], "target", &pair->target, why)) {
    return false;
  }
  double p = 0;
  if (!absl::SimpleAtod(absl::StripAsciiWhitespace(fields[2]), &p) || !std::isfinite(p) ||
      !(p > 0 && p <= 1)) {
    *why = absl::StrCat("score \"", base::EscapeForLog(fields[2]),
                        "\" is not a probability in (0, 1]");
    return false;
  }
  pair->probability = p;
  *chars = std::move(line_chars);
  return true;
}

}  // namespace

std::string LowerCaseFor(const std::string& lang, absl::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  UCaseMap* map = ucasemap_open(lang.c_str(), 0, &status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out(text.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(map, &out[0], static_cast<int32_t>(out.size()),
                                           text.data(), static_cast<int32_t>(text.size()),
                                           &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(n);
      continue;
    }
    out.resize(U_SUCCESS(status) ? n : 0);
    break;
  }
  ucasemap_close(map);
  return U_SUCCESS(status) ? out : std::string(text);
}

bool ReadPhraseTable(absl::string_view text, const std::string& name,
                     const std::string& source_lang, CharacterSet* chars,
                     std::vector<PhrasePair>* pairs, std::string* error,
                     const ProgressFn& progress) {
  int number = 0;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++number;
    if (progress && number % 100000 == 0) {
      progress(absl::StrCat(name, ": ", number, " lines read"));
    }
    if (absl::EndsWith(line, "\r")) line.remove_suffix(1);
    if (absl::StripAsciiWhitespace(line).empty() || line[0] == '#') continue;
    PhrasePair pair;
    std::string why;
    if (!ParseLine(line, source_lang, chars, &pair, &why)) {
      *error = absl::StrCat(name, ":", number, ": ", why);
      return false;
    }
    pair.line = number;
    pairs->push_back(std::move(pair));
  }
  return true;
}

}  // namespace translating::dict_builder
