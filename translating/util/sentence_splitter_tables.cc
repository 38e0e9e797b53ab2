// Tables and character tests of the sentence splitter.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "absl/container/flat_hash_set.h"
#include "absl/flags/flag.h"
#include "base/once.h"
#include "re2/re2.h"
#include "translating/util/abbreviation_list.h"
#include "translating/util/abbreviation_table.h"
#include "translating/util/sentence_splitter_internal.h"
#include "translating/util/sentence_splitter_settings.h"
#include "util/gtl/presized_hash_table.h"
#include "util/utf8/internal/encodingutils.h"

namespace translating {
namespace sentence_splitter_internal {

using i18n::languages::Language;

namespace {

// Views of compiled-in strings (or of Tables::digit_text), in tables sized
// before they are filled (presized_hash_table.h), so that building them
// throws only where it allocates, before anything is inserted.
using StringSet = absl::flat_hash_set<absl::string_view>;

// The sentence ends of the word rules. "፡፡" (two Ethiopic word spaces) is
// found through the last two characters of a word.
const char* const kSentenceEndStrings[] = {
    ".",       "?",       "!",       ";",
    "\xD5\x89",      // U+0589 ARMENIAN FULL STOP
    "\xD8\x9F",      // U+061F ARABIC QUESTION MARK
    "\xDB\x94",      // U+06D4 ARABIC FULL STOP
    "\xE1\x81\x8A",  // U+104A MYANMAR SIGN LITTLE SECTION
    "\xE1\x81\x8B",  // U+104B MYANMAR SIGN SECTION
    "\xE1\x8D\xA2",  // U+1362 ETHIOPIC FULL STOP
    "\xE1\x9F\x94",  // U+17D4 KHMER SIGN KHAN
    "\xE1\x9F\x95",  // U+17D5 KHMER SIGN BARIYOOSAN
    "\xE2\x80\xA4",  // U+2024 ONE DOT LEADER
    "\xEF\xB9\x92",  // U+FE52 SMALL FULL STOP
    "\xEF\xBC\x8E",  // U+FF0E FULLWIDTH FULL STOP
    "\xE0\xA5\xA4",  // U+0964 DEVANAGARI DANDA
    "\xE0\xA5\xA5",  // U+0965 DEVANAGARI DOUBLE DANDA
    "\xE0\xA7\xB7",  // U+09F7 BENGALI CURRENCY NUMERATOR FOUR
    "\xE1\x8D\xA1\xE1\x8D\xA1",  // U+1361 U+1361
    "|",
};

// The sentence ends of the CJK rules (ASCII . ! ? are not among them).
const char* const kCJKSentenceEndStrings[] = {
    "\xE2\x80\xA4",  // U+2024
    "\xEF\xB9\x92",  // U+FE52
    "\xEF\xBC\x8E",  // U+FF0E
    "\xE3\x80\x82",  // U+3002
    "\xC7\x83",      // U+01C3
    "\xE2\x80\xBC",  // U+203C
    "\xC2\xA1",      // U+00A1
    "\xEF\xB9\x97",  // U+FE57
    "\xEF\xBC\x81",  // U+FF01
    "\xC2\xBF",      // U+00BF
    "\xE2\x80\xBD",  // U+203D
    "\xEF\xB9\x96",  // U+FE56
    "\xEF\xBC\x9F",  // U+FF1F
};

// The first code points of the runs of ten decimal digits IsDigit knows.
constexpr char32 kDigitRunStarts[] = {0x30, 0xFF10, 0x660, 0x966, 0x6F0};
constexpr int kNumDigits = 10 * static_cast<int>(std::size(kDigitRunStarts));

struct Tables {
  AbbreviationTable abbreviations;
  StringSet sentence_ends;
  StringSet cjk_sentence_ends;
  // The digits in UTF-8, which `digits` views.
  struct Utf8Char {
    char bytes[4];
    int length;
  };
  Utf8Char digit_text[kNumDigits];
  StringSet digits;
};

// Published once whole; a build that throws frees what it made and leaves
// the next call to build again (base::OnceInit).
Tables* tables = nullptr;
base::OnceType tables_once;

void BuildTables() {
  auto t = std::make_unique<Tables>();
  t->abbreviations.ParseAbbreviationList(
      absl::string_view(kAbbreviationList, kAbbreviationListSize));
  t->sentence_ends = gtl::PresizedHashTable<StringSet>(std::size(kSentenceEndStrings));
  for (const char* s : kSentenceEndStrings) t->sentence_ends.insert(s);
  t->cjk_sentence_ends = gtl::PresizedHashTable<StringSet>(std::size(kCJKSentenceEndStrings));
  for (const char* s : kCJKSentenceEndStrings) t->cjk_sentence_ends.insert(s);
  t->digits = gtl::PresizedHashTable<StringSet>(kNumDigits);
  int i = 0;
  for (char32 first : kDigitRunStarts) {
    for (char32 cp = first; cp < first + 10; ++cp, ++i) {
      Tables::Utf8Char& c = t->digit_text[i];
      c.length = EncodingUtils::EncodeUTF8Char(cp, c.bytes);
      t->digits.insert(absl::string_view(c.bytes, c.length));
    }
  }
  tables = t.release();
}

const Tables& GetTables() {
  base::OnceInit(&tables_once, &BuildTables);
  return *tables;
}

const RE2& SoutheastAsianScriptPattern() {
  static const RE2* pattern = new RE2("[\\p{Thai}\\p{Lao}\\p{Myanmar}\\p{Khmer}]");
  return *pattern;
}

}  // namespace

SplitterSettings CurrentSettings() {
  SplitterSettings settings;
  settings.ignore_quotes = absl::GetFlag(FLAGS_sentence_splitter_ignore_quotes);
  settings.split_long_sentences = absl::GetFlag(FLAGS_split_long_sentences);
  settings.max_sentence_length = absl::GetFlag(FLAGS_max_sentence_length);
  return settings;
}

void InitSentenceSplitterTables() { GetTables(); }

bool IsSentenceEnd(absl::string_view prev, absl::string_view last, Language language) {
  if (language == i18n::languages::KOREAN && last == "\xE2\x80\xA6") return true;
  if (language == i18n::languages::AMHARIC && prev == ":" && last == ":") return true;
  if (language == i18n::languages::ARMENIAN && last == ":") return true;
  if (last.size() == 1) {
    // An ASCII last character: the only members ending in one are the ASCII
    // marks themselves, so prev matters only for "..".
    const char c = last[0];
    if (c != '.' && c != '?' && c != '!' && c != ';' && c != '|') return false;
    return !(c == '.' && prev == ".");
  }
  std::string joined;
  absl::string_view both;
  if (prev.empty()) {
    both = last;
  } else if (prev.data() + prev.size() == last.data()) {
    both = absl::string_view(prev.data(), prev.size() + last.size());
  } else {
    joined = std::string(prev).append(last.data(), last.size());
    both = joined;
  }
  const StringSet& ends = GetTables().sentence_ends;
  if (ends.contains(last) || ends.contains(both)) return both != "..";
  return false;
}

bool IsAbbreviation(Language language, absl::string_view word) {
  return GetTables().abbreviations.Contains(language, word);
}

bool IsCJKSentenceEnd(absl::string_view ch) {
  return GetTables().cjk_sentence_ends.contains(ch);
}

bool IsDigit(absl::string_view ch) { return GetTables().digits.contains(ch); }

// Two quick answers before the pattern: none of the four scripts has an
// ASCII character, and a text that starts with a Thai letter (U+0E01..U+0E3A,
// U+0E40..U+0E4E, of the Thai script in every Unicode version) holds one.
bool ContainsSoutheastAsianScript(absl::string_view text) {
  if (text.size() >= 3 && text[0] == '\xE0') {
    const unsigned char second = static_cast<unsigned char>(text[1]);
    const unsigned char third = static_cast<unsigned char>(text[2]);
    if ((second == 0xB8 && third >= 0x81 && third <= 0xBA) ||
        (second == 0xB9 && third >= 0x80 && third <= 0x8E)) {
      return true;
    }
  }
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return false;
  }
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), SoutheastAsianScriptPattern());
}

bool IsFootnoteWord(absl::string_view word) {
  // Every match ends in "]"; most words are rejected without the pattern.
  if (word.empty() || word.back() != ']') return false;
  static const RE2* pattern = new RE2(".+\\.(\\[\\d+\\])+");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), *pattern);
}

bool IsInitialWord(absl::string_view word) {
  if (word.size() != 2) return false;  // every match is two bytes
  static const RE2* pattern = new RE2("[A-Z]\\.");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), *pattern);
}

bool IsNumberWord(absl::string_view word) {
  // Every match starts with an ASCII digit and ends with ".".
  if (word.size() < 2 || word[0] < '0' || word[0] > '9' || word.back() != '.') return false;
  static const RE2* pattern = new RE2("\\d+\\.");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), *pattern);
}

}  // namespace sentence_splitter_internal
}  // namespace translating
