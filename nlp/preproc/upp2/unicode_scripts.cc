/*
 * Finds the Unicode script of a code point and builds language and script-compatibility decisions
 * on it. Lookup runs in layers: ASCII is answered directly, then the override map is consulted,
 * then a per-16-code-point block table for the BMP, then ICU. GuessLanguageFromScripts and
 * IsSameScript sit on GetUnicodeScript; FoldScript groups related scripts so IsSameScript compares
 * writing systems.
 */
#include "nlp/preproc/upp2/unicode_scripts.h"

#include <array>
#include <cstdint>
#include <vector>

#include "i18n/languages/language_enum.h"
#include "i18n/utf8/letter.h"
#include "nlp/preproc/upp2/script_override_table.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Runs of the block table: [first, last] code points and their script; the
// value 1 (Latin) marks groups resolved per code point.
struct BlockRun {
  char32 first;
  char32 last;
  uint8_t script;
};

// Every run shown starts on a multiple of 16 and ends one below the next, so each run covers whole
// groups.
constexpr BlockRun kBlockRuns[] = {
    {0x0000, 0x024F, 1},   {0x0250, 0x036F, 0},   {0x0370, 0x03FF, 2},   {0x0400, 0x052F, 3},
    {0x0530, 0x058F, 4},   {0x0590, 0x05FF, 5},   {0x0600, 0x06FF, 6},   {0x0700, 0x074F, 7},
    {0x0750, 0x077F, 6},   {0x0780, 0x07BF, 8},   {0x07C0, 0x07FF, 65},  {0x0800, 0x08FF, 0},
    {0x0900, 0x097F, 9},   {0x0980, 0x09FF, 10},  {0x0A00, 0x0A7F, 11},  {0x0A80, 0x0AFF, 12},
    {0x0B00, 0x0B7F, 13},  {0x0B80, 0x0BFF, 14},  {0x0C00, 0x0C7F, 15},  {0x0C80, 0x0CFF, 16},
    {0x0D00, 0x0D7F, 17},  {0x0D80, 0x0DFF, 18},  {0x0E00, 0x0E7F, 19},  {0x0E80, 0x0EFF, 20},
    {0x0F00, 0x0FFF, 21},  {0x1000, 0x109F, 22},  {0x10A0, 0x10FF, 23},  {0x1100, 0x11FF, 24},
    {0x1200, 0x139F, 25},  {0x13A0, 0x13FF, 26},  {0x1400, 0x14DF, 27},  {0x14E0, 0x167F, 0},
    {0x1680, 0x169F, 28},  {0x16A0, 0x16FF, 29},  {0x1700, 0x171F, 41},  {0x1720, 0x173F, 42},
    {0x1740, 0x175F, 43},  {0x1760, 0x177F, 44},  {0x1780, 0x17FF, 30},  {0x1800, 0x18AF, 31},
    {0x18B0, 0x18FF, 0},   {0x1900, 0x194F, 45},  {0x1950, 0x197F, 46},  {0x1980, 0x19DF, 55},
    {0x19E0, 0x19FF, 30},  {0x1A00, 0x1A1F, 53},  {0x1A20, 0x1AFF, 0},   {0x1B00, 0x1B7F, 61},
    {0x1B80, 0x1DFF, 0},   {0x1E00, 0x1EFF, 1},   {0x1F00, 0x1FFF, 2},   {0x2000, 0x27FF, 0},
    {0x2800, 0x28FF, 52},  {0x2900, 0x2BFF, 0},   {0x2C00, 0x2C5F, 56},  {0x2C60, 0x2C7F, 1},
    {0x2C80, 0x2CFF, 54},  {0x2D00, 0x2D2F, 23},  {0x2D30, 0x2D7F, 57},  {0x2D80, 0x2DDF, 25},
    {0x2DE0, 0x2E7F, 0},   {0x2E80, 0x2FDF, 35},  {0x2FE0, 0x303F, 0},   {0x3040, 0x309F, 32},
    {0x30A0, 0x30FF, 33},  {0x3100, 0x312F, 34},  {0x3130, 0x318F, 24},  {0x3190, 0x319F, 35},
    {0x31A0, 0x31BF, 34},  {0x31C0, 0x31EF, 35},  {0x31F0, 0x31FF, 33},  {0x3200, 0x33FF, 0},
    {0x3400, 0x4DBF, 35},  {0x4DC0, 0x4DFF, 0},   {0x4E00, 0x9FBF, 35},  {0x9FC0, 0x9FFF, 0},
    {0xA000, 0xA4CF, 36},  {0xA4D0, 0xA71F, 0},   {0xA720, 0xA7FF, 1},   {0xA800, 0xA82F, 58},
    {0xA830, 0xA83F, 0},   {0xA840, 0xA87F, 64},  {0xA880, 0xABFF, 0},   {0xAC00, 0xD7AF, 24},
    {0xD7B0, 0xF8FF, 0},   {0xF900, 0xFAFF, 35},  {0xFB00, 0xFB4F, 5},   {0xFB50, 0xFBBF, 6},
    {0xFBC0, 0xFBCF, 0},   {0xFBD0, 0xFD3F, 6},   {0xFD40, 0xFD4F, 0},   {0xFD50, 0xFDCF, 6},
    {0xFDD0, 0xFDEF, 0},   {0xFDF0, 0xFDFF, 6},   {0xFE00, 0xFE6F, 0},   {0xFE70, 0xFEFF, 6},
    {0xFF00, 0xFF5F, 0},   {0xFF60, 0xFFDF, 33},  {0xFFE0, 0xFFFF, 0},
};

// Built once from kBlockRuns; index is code point / 16, so entry 4095 covers U+FFF0..U+FFFF.
const std::array<uint8_t, 4096>& BlockTable() {
  static const std::array<uint8_t, 4096> table = [] {
    std::array<uint8_t, 4096> t{};
    for (const BlockRun& run : kBlockRuns) {
      // For the run {0x0E00, 0x0E7F, 19} this fills groups 0xE0 through 0xE7; a later run would
      // overwrite an earlier one on overlap, and groups no run reaches stay 0.
      for (char32 group = run.first / 16; group <= run.last / 16; ++group) t[group] = run.script;
    }
    return t;
  }();
  return table;
}

const ScriptOverrideMap& OverrideMap() {
  // Heap-allocated and never freed, so the map stays valid for callers that run during shutdown;
  // the static initialisation is thread-safe.
  static const ScriptOverrideMap* map = new ScriptOverrideMap(BuildScriptOverrideMap());
  return *map;
}

}  // namespace

UnicodeScript GetUnicodeScript(char32 cp) {
  // The override table holds no ASCII, so ASCII is answered first.
  if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return UScript_Latin;
  // Digits, punctuation, space and control characters below 128 all count as Common.
  if (cp >= 0 && cp < 128) return UScript_Common;
  const ScriptOverrideMap& overrides = OverrideMap();
  auto it = overrides.find(cp);
  if (it != overrides.end()) return it->second;
  // A negative cp or one above U+FFFF skips the table and goes to ICU; for example, 0x20000 / 16
  // is 8192, past the table's end.
  if (cp >= 0 && cp / 16 < 4096) {
    const uint8_t script = BlockTable()[cp / 16];
    // Value 1 sends the code point on to ICU; for example, U+00E9 falls in the run marked 1 and
    // ICU gives it Latin.
    if (script != 1) return static_cast<UnicodeScript>(script);
  }
  return GetUnicodeScriptFromICU(cp);
}

// Only the first Bopomofo or kana letter decides; Han, Latin and all other scripts are passed
// over, so "abc 中国" stays unknown.
int GuessLanguageFromScripts(absl::string_view text) {
  std::vector<char32> cps;
  EncodingUtils::DecodeUTF8(text, &cps);
  for (char32 cp : cps) {
    const UnicodeScript script = GetUnicodeScript(cp);
    if (script == UScript_Bopomofo) return i18n::languages::CHINESE;
    if (script == UScript_Hiragana || script == UScript_Katakana) {
      return i18n::languages::JAPANESE;
    }
  }
  return i18n::languages::UNKNOWN_LANGUAGE;
}

UnicodeScript FoldScript(UnicodeScript s) {
  switch (s) {
    case UScript_Hiragana:
    case UScript_Katakana:
    case UScript_Bopomofo:
      return UScript_Han;
    case UScript_Greek:
    case UScript_Cyrillic:
      return UScript_Latin;
    default:
      return s;
  }
}

namespace {

// Scripts whose words have no blanks between them; Common text next to them is treated as a script
// change.
bool IsWrittenWithoutBlanks(UnicodeScript s) {
  switch (s) {
    case UScript_Thai:
    case UScript_Lao:
    case UScript_Tibetan:
    case UScript_Myanmar:
    case UScript_Hangul:
    case UScript_Khmer:
    case UScript_Han:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Examples: Greek and Latin both fold to Latin and match; Common with Arabic matches; Common with
// Thai does not; Hiragana with Common does not, since it folds to Han.
bool IsSameScript(UnicodeScript a, UnicodeScript b) {
  a = FoldScript(a);
  b = FoldScript(b);
  // With neither side Common, the folded scripts must be equal.
  if (a != UScript_Common && b != UScript_Common) return a == b;
  if (a == UScript_Common && b == UScript_Common) return true;
  // Exactly one side is Common here, and the other side decides.
  return !IsWrittenWithoutBlanks(a == UScript_Common ? b : a);
}

}  // namespace universal_preprocessor
}  // namespace nlp
