/*
 * Gathers words for a compound model and serialises them. ReadCompoundWords takes a user's word
 * list and OneWordSourcePhrases takes the one-word source phrases of a phrase table; the caller
 * hands the words to BuildCompoundModel. BuildCompoundModel merges duplicates, drops short words
 * and gives every remaining word the same count. German goes through the German vocabulary maker;
 * any other language goes through the generic one with part lengths 3 to 30.
 */
#include "tools/dict_builder/compound_model.h"

#include <algorithm>
#include <set>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"
#include "util/text_input/text_input.h"

namespace translating::dict_builder {
namespace {

// The lengths of the German vocabulary of the model writer.
constexpr int32_t kMinPartLength = 3;
constexpr int32_t kMaxPartLength = 30;
constexpr uint32_t kCount = 1000;
// Shorter words make poor parts: "seiner" would become "sein er", "machte"
// "mach te".
constexpr size_t kMinWordChars = 4;

}  // namespace

bool ReadCompoundWords(absl::string_view text, const std::string& name,
                       std::vector<std::string>* words, std::string* error) {
  int line_number = 0;
  // Runs before any line is read, so text that fails the check returns false with nothing
  // appended.
  if (!util::CheckTextInput(&text, name, error)) return false;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++line_number;
    absl::ConsumeSuffix(&line, "\r");
    // A '#' marks a comment only in the first column; an indented "#x" is stripped and taken as
    // the word "#x".
    if (line.empty() || line[0] == '#') continue;
    const absl::string_view word = absl::StripAsciiWhitespace(line);
    if (word.empty()) continue;
    if (std::any_of(word.begin(), word.end(), [](char c) { return absl::ascii_isspace(c); })) {
      *error = absl::StrCat(name, ":", line_number, ": one word a line, without spaces");
      return false;
    }
    words->emplace_back(word);
  }
  return true;
}

std::vector<std::string> OneWordSourcePhrases(absl::string_view table_text) {
  std::vector<std::string> words;
  for (absl::string_view line : absl::StrSplit(util::SkipByteOrderMark(table_text), '\n')) {
    if (line.empty() || line[0] == '#') continue;
    // A line without a tab yields a source as long as the line and is skipped, as is an empty or
    // multi-word source. For example, "haus\thouse" gives "haus".
    const absl::string_view source = line.substr(0, line.find('\t'));
    if (source.size() == line.size() || source.empty() ||
        source.find(' ') != absl::string_view::npos) {
      continue;
    }
    words.emplace_back(source);
  }
  return words;
}

std::string BuildCompoundModel(i18n::languages::Language language,
                               const std::vector<std::string>& words) {
  std::set<std::string> set;
  for (const std::string& word : words) {
    // Counts UTF-8 characters as the bytes that are not continuation bytes (10xxxxxx). "größe" has
    // 6 bytes but 5 characters and stays; "tür" has 4 bytes but 3 characters and is dropped.
    const size_t chars = std::count_if(word.begin(), word.end(),
                                       [](char c) { return (c & 0xC0) != 0x80; });
    if (chars >= kMinWordChars) set.insert(word);
  }
  const std::vector<std::string> distinct(set.begin(), set.end());
  if (language == i18n::languages::GERMAN) {
    return nlp::fixtures::WriteCompoundModel({nlp::fixtures::MakeGermanVocabulary(distinct, kCount)});
  }
  std::vector<std::pair<std::string, uint32_t>> counted;
  counted.reserve(distinct.size());
  for (const std::string& word : distinct) counted.emplace_back(word, kCount);
  return nlp::fixtures::WriteCompoundModel({nlp::fixtures::MakeCompoundVocabulary(
      language, kMinPartLength, kMaxPartLength, counted)});
}

}  // namespace translating::dict_builder
