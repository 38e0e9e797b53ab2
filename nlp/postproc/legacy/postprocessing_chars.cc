/*
 * Builds the code-point classes and punctuation maps that the post-processors test against, along
 * with the token predicates over them. Each set or map is built on first call into a
 * function-local static, presized to its element count, and never freed. Union sets call the
 * accessors of their parts, so those parts are built first. A token belongs to a class only when
 * its whole text decodes to exactly one code point in the set. Every Is...Token class test is
 * therefore false for empty, multi-character or malformed text.
 */
#include "nlp/postproc/legacy/postprocessing_chars.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

#include "absl/strings/ascii.h"
#include "i18n/utf8/letter.h"
#include "util/gtl/presized_hash_table.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace legacy_postproc {
namespace {

// Inclusive code-point runs.
struct Run {
  char32 first;
  char32 last;
};

// Runs must have last >= first. Each run adds last - first + 1 elements to the presize count; for
// example, {0x21, 0x2F} adds 15.
CodepointSet* SetFromRuns(std::initializer_list<Run> runs) {
  size_t count = 0;
  for (const Run& run : runs) count += static_cast<size_t>(run.last - run.first + 1);
  // Presizing to the total means the inserts below do not rehash. The set is released to the
  // caller, which keeps it as a never-freed static.
  auto set = std::make_unique<CodepointSet>(gtl::PresizedHashTable<CodepointSet>(count));
  for (const Run& run : runs) {
    for (char32 c = run.first; c <= run.last; ++c) set->insert(c);
  }
  return set.release();
}

// Overlapping parts only overestimate the presize count, since duplicate code points collapse on
// insert.
CodepointSet* SetUnion(std::initializer_list<const CodepointSet*> parts,
                       std::initializer_list<char32> extra = {}) {
  size_t count = extra.size();
  for (const CodepointSet* part : parts) count += part->size();
  auto set = std::make_unique<CodepointSet>(gtl::PresizedHashTable<CodepointSet>(count));
  for (const CodepointSet* part : parts) set->insert(part->begin(), part->end());
  set->insert(extra.begin(), extra.end());
  return set.release();
}

// A text of two characters, such as "?!", decodes with fewer bytes used than its length and is in
// no set.
bool InSet(const CodepointSet& set, const char* text, int length) {
  char32 c;
  return DecodeSingleCharacter(text, length, &c) && set.contains(c);
}

// If a key is repeated, emplace keeps its first value.
PunctuationMap* MapFromPairs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  auto map = std::make_unique<PunctuationMap>(gtl::PresizedHashTable<PunctuationMap>(pairs.size()));
  for (const auto& pair : pairs) map->emplace(pair.first, pair.second);
  return map.release();
}

}  // namespace

const CodepointSet& PunctuationChars() {
  static const CodepointSet* const set = SetFromRuns({
      {0x21, 0x2F},     {0x3A, 0x40},     {0x5B, 0x60},     {0x7B, 0x7E},     {0xA1, 0xA1},
      {0xAB, 0xAB},     {0xB7, 0xB7},     {0xBB, 0xBB},     {0xBF, 0xBF},     {0x37E, 0x37E},
      {0x387, 0x387},   {0x55C, 0x55C},   {0x55E, 0x55E},   {0x589, 0x58A},   {0x5C3, 0x5C3},
      {0x60C, 0x60C},   {0x61B, 0x61B},   {0x61F, 0x61F},   {0x66A, 0x66C},   {0x6D4, 0x6D4},
      {0x700, 0x70A},   {0x70C, 0x70C},   {0x964, 0x965},   {0xE5A, 0xE5B},   {0xF08, 0xF08},
      {0xF0D, 0xF12},   {0x104A, 0x104B}, {0x1361, 0x1368}, {0x166D, 0x166E}, {0x16EB, 0x16ED},
      {0x17D4, 0x17D6}, {0x17DA, 0x17DA}, {0x1802, 0x1806}, {0x1808, 0x1809}, {0x1944, 0x1945},
      {0x2010, 0x2016}, {0x2018, 0x201F}, {0x2026, 0x2026}, {0x2032, 0x2034}, {0x2039, 0x203A},
      {0x203C, 0x203D}, {0x2040, 0x2040}, {0x2047, 0x2049}, {0x2053, 0x2053}, {0x207B, 0x207B},
      {0x207D, 0x207E}, {0x208B, 0x208B}, {0x208D, 0x208E}, {0x2212, 0x2212}, {0x27E6, 0x27EB},
      {0x2983, 0x2998}, {0x29D8, 0x29DB}, {0x29FC, 0x29FD}, {0x3001, 0x3002}, {0x3008, 0x3011},
      {0x3014, 0x301F}, {0x3030, 0x3030}, {0x30FB, 0x30FB}, {0xFD3E, 0xFD3F}, {0xFE31, 0xFE32},
      {0xFE41, 0xFE44}, {0xFE50, 0xFE52}, {0xFE54, 0xFE5C}, {0xFE61, 0xFE61}, {0xFE63, 0xFE63},
      {0xFE68, 0xFE68}, {0xFF01, 0xFF02}, {0xFF07, 0xFF09}, {0xFF0C, 0xFF0F}, {0xFF1A, 0xFF1B},
      {0xFF1F, 0xFF1F}, {0xFF3B, 0xFF3D}, {0xFF5B, 0xFF5B}, {0xFF5D, 0xFF5D}, {0xFF61, 0xFF65},
  });
  return *set;
}

const CodepointSet& DigitChars() {
  static const CodepointSet* const set =
      SetFromRuns({{0x30, 0x39}, {0x660, 0x669}, {0x6F0, 0x6F9}});
  return *set;
}

const CodepointSet& OpeningQuoteChars() {
  static const CodepointSet* const set = SetFromRuns({
      {0x22, 0x22}, {0x27, 0x27}, {0x60, 0x60}, {0xAB, 0xAB}, {0xBB, 0xBB},
      {0x2018, 0x201F}, {0x2039, 0x203A}, {0x300C, 0x300C}, {0x300E, 0x300E},
      {0x301D, 0x301D}, {0xFE41, 0xFE41}, {0xFE43, 0xFE43}, {0xFF02, 0xFF02},
      {0xFF07, 0xFF07}, {0xFF62, 0xFF62},
  });
  return *set;
}

const CodepointSet& ClosingQuoteChars() {
  // Several runs, for example {0x22, 0x22} and {0x27, 0x27}, also appear in OpeningQuoteChars. A
  // token in both sets cannot show its direction by set membership; DecideSpacing uses a counter
  // for those tokens.
  static const CodepointSet* const set = SetFromRuns({
      {0x22, 0x22}, {0x27, 0x27}, {0x60, 0x60}, {0xAB, 0xAB}, {0xBB, 0xBB},
      {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2039, 0x203A}, {0x300D, 0x300D},
      {0x300F, 0x300F}, {0x301E, 0x301F}, {0xFE42, 0xFE42}, {0xFE44, 0xFE44},
      {0xFF02, 0xFF02}, {0xFF07, 0xFF07}, {0xFF63, 0xFF63},
  });
  return *set;
}

const CodepointSet& SentenceFinalChars() {
  static const CodepointSet* const set = SetFromRuns({
      {0x21, 0x21},     {0x2E, 0x2E},     {0x3F, 0x3F},     {0x37E, 0x37E},   {0x55C, 0x55C},
      {0x55E, 0x55E},   {0x589, 0x589},   {0x61F, 0x61F},   {0x6D4, 0x6D4},   {0x700, 0x702},
      {0x964, 0x965},   {0x104A, 0x104B}, {0x1362, 0x1362}, {0x1367, 0x1368}, {0x166E, 0x166E},
      {0x17D4, 0x17D4}, {0x1803, 0x1803}, {0x1809, 0x1809}, {0x1944, 0x1945}, {0x2026, 0x2026},
      {0x203C, 0x203D}, {0x2047, 0x2049}, {0x3002, 0x3002}, {0xFE52, 0xFE52}, {0xFE56, 0xFE57},
      {0xFF01, 0xFF01}, {0xFF0E, 0xFF0E}, {0xFF1F, 0xFF1F}, {0xFF61, 0xFF61},
  });
  return *set;
}

const CodepointSet& OpeningBracketChars() {
  static const CodepointSet* const set = SetFromRuns({
      {0x28, 0x28},     {0x3C, 0x3C},     {0x5B, 0x5B},     {0x7B, 0x7B},     {0x207D, 0x207D},
      {0x208D, 0x208D}, {0x27E6, 0x27E6}, {0x27E8, 0x27E8}, {0x27EA, 0x27EA}, {0x2983, 0x2983},
      {0x2985, 0x2985}, {0x2987, 0x2987}, {0x2989, 0x2989}, {0x298B, 0x298B}, {0x298D, 0x298D},
      {0x298F, 0x298F}, {0x2991, 0x2991}, {0x2993, 0x2993}, {0x2995, 0x2995}, {0x2997, 0x2997},
      {0x29D8, 0x29D8}, {0x29DA, 0x29DA}, {0x29FC, 0x29FC}, {0x3008, 0x3008}, {0x300A, 0x300A},
      {0x3010, 0x3010}, {0x3014, 0x3014}, {0x3016, 0x3016}, {0x3018, 0x3018}, {0x301A, 0x301A},
      {0xFD3E, 0xFD3E}, {0xFE59, 0xFE59}, {0xFE5B, 0xFE5B}, {0xFF08, 0xFF08}, {0xFF3B, 0xFF3B},
      {0xFF5B, 0xFF5B},
  });
  return *set;
}

const CodepointSet& ClosingBracketChars() {
  static const CodepointSet* const set = SetFromRuns({
      {0x29, 0x29},     {0x3E, 0x3E},     {0x5D, 0x5D},     {0x7D, 0x7D},     {0x207E, 0x207E},
      {0x208E, 0x208E}, {0x27E7, 0x27E7}, {0x27E9, 0x27E9}, {0x27EB, 0x27EB}, {0x2984, 0x2984},
      {0x2986, 0x2986}, {0x2988, 0x2988}, {0x298A, 0x298A}, {0x298C, 0x298C}, {0x298E, 0x298E},
      {0x2990, 0x2990}, {0x2992, 0x2992}, {0x2994, 0x2994}, {0x2996, 0x2996}, {0x2998, 0x2998},
      {0x29D9, 0x29D9}, {0x29DB, 0x29DB}, {0x29FD, 0x29FD}, {0x3009, 0x3009}, {0x300B, 0x300B},
      {0x3011, 0x3011}, {0x3015, 0x3015}, {0x3017, 0x3017}, {0x3019, 0x3019}, {0x301B, 0x301B},
      {0xFD3F, 0xFD3F}, {0xFE5A, 0xFE5A}, {0xFE5C, 0xFE5C}, {0xFF09, 0xFF09}, {0xFF3D, 0xFF3D},
      {0xFF5D, 0xFF5D},
  });
  return *set;
}

const CodepointSet& OpeningQuoteOrBracketChars() {
  // Calling both accessors here builds those sets first if they do not exist yet.
  static const CodepointSet* const set = SetUnion({&OpeningQuoteChars(), &OpeningBracketChars()});
  return *set;
}

const CodepointSet& ClosingQuoteOrBracketChars() {
  static const CodepointSet* const set = SetUnion({&ClosingQuoteChars(), &ClosingBracketChars()});
  return *set;
}

const CodepointSet& OpeningPunctuationChars() {
  // The two extra code points are the ones IsInvertedMarkToken tests for.
  static const CodepointSet* const set = SetUnion({&OpeningQuoteOrBracketChars()}, {0xA1, 0xBF});
  return *set;
}

const CodepointSet& ClosingPunctuationChars() {
  // Sentence-final marks join closing quotes and brackets, so DecideSpacing gives them no blank
  // before and a blank after.
  static const CodepointSet* const set =
      SetUnion({&ClosingQuoteOrBracketChars(), &SentenceFinalChars()});
  return *set;
}

bool DecodeSingleCharacter(const char* text, int length, char32* codepoint) {
  // A null or empty text is never a single character.
  if (text == nullptr || length <= 0) return false;
  const int32_t used = DecodeRuneN(codepoint, text, length);
  // The result is true only when DecodeRuneN reports using all length bytes, so any trailing bytes
  // after the first character make it false.
  return used == length;
}

bool IsPunctuationToken(const char* text, int length) {
  return InSet(PunctuationChars(), text, length);
}
bool IsDigitToken(const char* text, int length) { return InSet(DigitChars(), text, length); }
bool IsOpeningQuoteToken(const char* text, int length) {
  return InSet(OpeningQuoteChars(), text, length);
}
bool IsClosingQuoteToken(const char* text, int length) {
  return InSet(ClosingQuoteChars(), text, length);
}
bool IsSentenceFinalToken(const char* text, int length) {
  return InSet(SentenceFinalChars(), text, length);
}
bool IsOpeningBracketToken(const char* text, int length) {
  return InSet(OpeningBracketChars(), text, length);
}
bool IsClosingBracketToken(const char* text, int length) {
  return InSet(ClosingBracketChars(), text, length);
}
bool IsOpeningQuoteOrBracketToken(const char* text, int length) {
  return InSet(OpeningQuoteOrBracketChars(), text, length);
}
bool IsClosingQuoteOrBracketToken(const char* text, int length) {
  return InSet(ClosingQuoteOrBracketChars(), text, length);
}
bool IsOpeningPunctuationToken(const char* text, int length) {
  return InSet(OpeningPunctuationChars(), text, length);
}
bool IsClosingPunctuationToken(const char* text, int length) {
  return InSet(ClosingPunctuationChars(), text, length);
}

bool IsInvertedMarkToken(const char* text, int length) {
  char32 c;
  return DecodeSingleCharacter(text, length, &c) && (c == 0xA1 || c == 0xBF);
}

bool IsNumberToken(const char* text, int length) {
  if (text == nullptr || length <= 0) return false;
  int pos = 0;
  while (pos < length) {
    char32 c;
    // One character at a time; a truncated or malformed sequence is one byte.
    int used = DecodeRuneN(&c, text + pos, length - pos);
    // A non-positive length from DecodeRuneN is treated as one byte, so the scan always moves
    // forward and that byte is tested on its own. For example, "12" passes while "1a" and "" fail.
    if (used <= 0) used = 1;
    if (!IsDigitToken(text + pos, used)) return false;
    pos += used;
  }
  return true;
}

bool IsGeorgianLetter(const char* text) {
  if (text == nullptr || *text == '\0') return false;
  char32 c;
  // The decoded length is not checked; the string must be NUL-terminated, which the empty check
  // above relies on too.
  DecodeRune(&c, text);
  return (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x2D00 && c <= 0x2D2F);
}

bool StartsWithLowercase(const char* text, int length) {
  if (text == nullptr || length <= 0) return false;
  int pos = 0;
  while (pos < length && (absl::ascii_isspace(static_cast<unsigned char>(text[pos])) ||
                          absl::ascii_ispunct(static_cast<unsigned char>(text[pos])))) {
    ++pos;
  }
  if (pos == length) return false;
  // A NUL-terminated copy of the rest for the character tests.
  const std::string rest(text + pos, length - pos);
  // Georgian letters are rejected before the lowercase test, so a Georgian-initial text never
  // counts as starting with a lowercase letter.
  return !IsGeorgianLetter(rest.c_str()) && FirstCharIsLower(rest.c_str());
}

const PunctuationMap& ChinesePunctuationMap() {
  // Keys are whole token texts, matched by ApplyUnicodeMapping after normalisation. The
  // double-hyphen key becomes a hyphen with a blank on each side.
  static const PunctuationMap* const map = MapFromPairs({
      {"!", "\uFF01"}, {"?", "\uFF1F"}, {",", "\uFF0C"}, {".", "\u3002"},
      {":", "\uFF1A"}, {"%", "\uFF05"}, {"#", "\uFF03"}, {"&", "\uFF06"},
      {"(", "\uFF08"}, {")", "\uFF09"}, {"~", "\u301C"}, {"--", " - "},
  });
  return *map;
}

const PunctuationMap& JapanesePunctuationMap() {
  // This map differs from the Chinese one in the value for the comma and in one extra pair.
  static const PunctuationMap* const map = MapFromPairs({
      {"!", "\uFF01"}, {"?", "\uFF1F"}, {",", "\u3001"}, {".", "\u3002"}, {":", "\uFF1A"},
      {"%", "\uFF05"}, {"#", "\uFF03"}, {"&", "\uFF06"}, {"(", "\uFF08"}, {")", "\uFF09"},
      {"~", "\u301C"}, {"--", " - "}, {"\u00B7", "\u30FB"},
  });
  return *map;
}

const PunctuationMap& BurmesePunctuationMap() {
  // This map, like the two below it, replaces only the ASCII full stop, with a single code point.
  static const PunctuationMap* const map = MapFromPairs({{".", "\u104B"}});
  return *map;
}

const PunctuationMap& KhmerPunctuationMap() {
  static const PunctuationMap* const map = MapFromPairs({{".", "\u17D4"}});
  return *map;
}

const PunctuationMap& DandaPunctuationMap() {
  static const PunctuationMap* const map = MapFromPairs({{".", "\u0964"}});
  return *map;
}

}  // namespace legacy_postproc
}  // namespace nlp
