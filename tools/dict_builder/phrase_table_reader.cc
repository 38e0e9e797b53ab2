/*
 * Parses the phrase table text into PhrasePairs and collects their characters into a CharacterSet.
 * ReadPhraseTable checks the text input, walks it line by line, skips blank and comment lines, and
 * hands every other line to ParseLine. ParseLine splits the three fields and checks, on both
 * sides, that characters can be coded, that the phrases split cleanly and that words are not too
 * long. It then maps the source through the SourceWordsFn, checks the result again and parses the
 * probability. A map keyed by the raw "source<TAB>target" text refuses a repeated pair with a
 * different probability. LowerCaser and LowerCaseWords supply a SourceWordsFn that lower-cases
 * with an ICU case map.
 */
#include "tools/dict_builder/phrase_table_reader.h"

#include <cmath>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "util/text_input/text_input.h"

namespace translating::dict_builder {
namespace {

// False with *why when a word is longer than kMaxWordCharacters.
bool CheckWordLengths(const std::vector<std::string>& words, const char* side,
                      std::string* why) {
  for (const std::string& w : words) {
    size_t characters = 0;
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, "é" is C3
    // A9: one lead byte, so one character.
    for (const char c : w) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters > static_cast<size_t>(kMaxWordCharacters)) {
      *why = absl::StrCat("a ", side, " word has ", characters, " characters, at most ",
                          kMaxWordCharacters, " are allowed");
      return false;
    }
  }
  return true;
}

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
  // The word count is checked only after every word is known to be non-empty.
  if (words->size() > static_cast<size_t>(kMaxPhraseWords)) {
    *why = absl::StrCat(side, " phrase has ", words->size(), " words, at most ",
                        kMaxPhraseWords, " are allowed");
    return false;
  }
  return true;
}

bool ParseLine(absl::string_view line, const SourceWordsFn& source_words, CharacterSet* chars,
               PhrasePair* pair, std::string* why) {
  // A tab inside the score, or a fourth field, makes the count differ from 3.
  const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
  if (fields.size() != 3) {
    *why = absl::StrCat("expected 3 tab-separated fields, found ", fields.size());
    return false;
  }
  for (absl::string_view field : {fields[0], fields[1]}) {
    // Codability is checked on the raw fields first, so an uncodable character is reported before
    // any error about the phrase's shape.
    if (!CharacterSet::Codable(field, why)) return false;
  }
  std::vector<std::string> raw_source;
  if (!SplitPhrase(fields[0], "source", &raw_source, why) ||
      !SplitPhrase(fields[1], "target", &pair->target, why)) {
    return false;
  }
  // Raw source words are length-checked here. The preprocessed words are checked again below,
  // because preprocessing can change them.
  if (!CheckWordLengths(raw_source, "source", why) ||
      !CheckWordLengths(pair->target, "target", why)) {
    return false;
  }
  pair->source = source_words(fields[0]);
  if (pair->source.empty()) {
    *why = "the source phrase has no words after preprocessing";
    return false;
  }
  // Preprocessing can change the word count, so the limit is applied again to its result.
  if (pair->source.size() > static_cast<size_t>(kMaxPhraseWords)) {
    *why = absl::StrCat("source phrase has ", pair->source.size(),
                        " words after preprocessing, at most ", kMaxPhraseWords,
                        " are allowed");
    return false;
  }
  if (!CheckWordLengths(pair->source, "source", why)) return false;
  for (const std::string& w : pair->source) {
    if (!CharacterSet::Codable(w, why)) return false;
  }
  double p = 0;
  // isfinite refuses infinity and NaN, and the range test refuses 0, negatives and values above 1.
  // For example, "0" and "1.5" fail, while "1" and "0.25" pass.
  if (!absl::SimpleAtod(absl::StripAsciiWhitespace(fields[2]), &p) || !std::isfinite(p) ||
      !(p > 0 && p <= 1)) {
    *why = absl::StrCat("score \"", base::EscapeForLog(fields[2]),
                        "\" is not a probability in (0, 1]");
    return false;
  }
  pair->probability = p;
  // The source as written too: its other-case letters let a sentence's
  // token find the table's word through the Encoding's case maps.
  for (absl::string_view field : {fields[0], fields[1]}) chars->Add(field);
  // The preprocessed source words are added as well, since they are what is stored and looked up.
  for (const std::string& w : pair->source) chars->Add(w);
  return true;
}

}  // namespace

LowerCaser::LowerCaser(const std::string& lang) {
  UErrorCode status = U_ZERO_ERROR;
  // The language code is given to ICU as a locale. When opening fails, case_map_ stays null and
  // operator() returns text unchanged.
  UCaseMap* map = ucasemap_open(lang.c_str(), 0, &status);
  if (U_SUCCESS(status) && map != nullptr) {
    // The holder owns the map. The shared_ptr lets copies of this LowerCaser, such as the one
    // captured by LowerCaseWords, share it.
    case_map_ = std::make_shared<const nlp::CaseMapHolder>(map);
  } else if (map != nullptr) {
    // A map returned together with a failed status is closed here, since no holder takes it.
    ucasemap_close(map);
  }
}

std::string LowerCaser::operator()(absl::string_view text) const {
  if (case_map_ == nullptr) return std::string(text);
  return nlp::PreprocLowercaser::ToLower(case_map_->casemap(), std::string(text));
}

SourceWordsFn LowerCaseWords(const std::string& lang) {
  return [lower = LowerCaser(lang)](absl::string_view phrase) -> std::vector<std::string> {
    // SkipEmpty drops empty pieces, so, unlike SplitPhrase, repeated spaces yield no empty word.
    return absl::StrSplit(lower(phrase), ' ', absl::SkipEmpty());
  };
}

bool ReadPhraseTable(absl::string_view text, const std::string& name,
                     const SourceWordsFn& source_words, CharacterSet* chars,
                     std::vector<PhrasePair>* pairs, std::string* error,
                     const ProgressFn& progress) {
  int number = 0;
  // CheckTextInput may shorten `text`, e.g. past a byte-order mark. Line views and map keys all
  // point into the shortened view, which lives for the whole call.
  if (!util::CheckTextInput(&text, name, error)) return false;
  // "source<TAB>target" as written -> probability and line of its first
  // occurrence.
  absl::flat_hash_map<absl::string_view, std::pair<double, int>> seen;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++number;
    if (progress && number % 100000 == 0) {
      progress(absl::StrCat(name, ": ", number, " lines read"));
    }
    // The CR is removed before the blank and comment tests, so a CRLF blank line is skipped too.
    if (absl::EndsWith(line, "\r")) line.remove_suffix(1);
    // A whitespace-only line is skipped, but '#' must be the very first byte: "  #x" is parsed as
    // data.
    if (absl::StripAsciiWhitespace(line).empty() || line[0] == '#') continue;
    PhrasePair pair;
    std::string why;
    if (!ParseLine(line, source_words, chars, &pair, &why)) {
      *error = absl::StrCat(name, ":", number, ": ", why);
      return false;
    }
    // The line number is set only after the line parsed successfully.
    pair.line = number;
    // ParseLine has guaranteed exactly two tabs, so cutting at the last one drops the score and
    // leaves "source<TAB>target".
    const absl::string_view phrases = line.substr(0, line.rfind('\t'));
    const auto [first, added] = seen.try_emplace(phrases, pair.probability, number);
    // Probabilities are compared as parsed doubles, so "0.5" and "0.50" count as equal. An equal
    // repeat is appended to `pairs` again.
    if (!added && first->second.first != pair.probability) {
      // The tab splits the key back into the two phrases, which are quoted separately in the
      // message.
      const size_t tab = phrases.find('\t');
      *error = absl::StrCat(name, ":", number, ": phrase pair \"",
                            base::EscapeForLog(phrases.substr(0, tab)), "\" -> \"",
                            base::EscapeForLog(phrases.substr(tab + 1)),
                            "\" again with another probability than at line ",
                            first->second.second, " (give each pair once)");
      return false;
    }
    pairs->push_back(std::move(pair));
  }
  return true;
}

}  // namespace translating::dict_builder
