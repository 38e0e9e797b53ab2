/*
 * Implements the letter helpers over the Upper, Lower, Title and White_Space state-table
 * properties, with UniLib doing the case mapping and ICU the script lookup. Each entry point
 * checks UTF-8 validity first and degrades instead of failing: a decode guard for the
 * first-character tests, a space-coerced copy for the case pattern, and one space for
 * first-character conversion. Katakana widening works on the raw bytes.
 */
#include "i18n/utf8/letter.h"

#include "absl/strings/escaping.h"
#include "absl/strings/str_format.h"
#include "base/logging.h"
#include "i18n/utf8/unicodeprop.h"
#include "unicode/uscript.h"
#include "util/utf8/internal/encodingutils.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/proptables/utf8_tables.h"

namespace {

// Bytes of the character at p by its lead byte (a continuation byte or NUL
// counts as 1).
inline int32_t LeadLength(const char* p) {
  return static_cast<int32_t>(EncodingUtils::NextUTF8Char(p) - p);
}

// A U+FFFD result counts as decoded only when it took 3 bytes, the length of an encoded U+FFFD;
// any other length means the decode failed, as for a lone "\xC3".
bool FirstCharDecodes(const char* s) {
  if (*s == '\0') return false;
  char32 rune;
  const int32_t n = DecodeRune(&rune, s);
  return rune != 0xFFFD || n == 3;
}

enum CaseClass { kUncased, kLower, kUpperOrTitle };

// The case class of the character at p; p points into structurally valid text.
CaseClass ClassOf(const char* p) {
  if (IsLowerChar(p)) return kLower;
  if (IsUpperChar(p) || IsTitleChar(p)) return kUpperOrTitle;
  return kUncased;
}

// Uses the first two cased characters, skipping uncased ones such as digits, then checks the rest
// against the case the second one implies. Example "AbC": A is upper and b lower, so rest_upper is
// false, and the later C gives MIXED_CASE. After a lower second letter only uppercase is tested,
// so a later titlecase letter passes.
int32_t CapitalizationOf(const char* s, int32_t len) {
  int32_t i = 0;
  CaseClass first = kUncased;
  while (i < len && first == kUncased) {
    first = ClassOf(s + i);
    i += LeadLength(s + i);
  }
  if (first == kUncased) return NO_CASE;
  const bool first_upper = first == kUpperOrTitle;
  CaseClass second = kUncased;
  while (i < len && second == kUncased) {
    second = ClassOf(s + i);
    i += LeadLength(s + i);
  }
  if (second == kUncased) return first_upper ? ALL_UPPER : ALL_LOWER;
  bool rest_upper;
  if (second == kLower) {
    rest_upper = false;
  } else if (first_upper) {
    rest_upper = true;
  } else {
    // A lower first letter followed by an upper or title one, as in "aBc".
    return MIXED_CASE;
  }
  for (; i < len; i += LeadLength(s + i)) {
    if (!rest_upper && IsUpperChar(s + i)) return MIXED_CASE;
    if (rest_upper && IsLowerChar(s + i)) return MIXED_CASE;
  }
  if (first_upper && !rest_upper) return FIRST_UPPER;
  return rest_upper ? ALL_UPPER : ALL_LOWER;
}

void AppendCodePoint(char32 cp, std::string* out) {
  char bytes[4];
  out->append(bytes, EncodeRune(bytes, &cp));
}

}  // namespace

// The lead byte gives the length, and the table lookup answers false for a truncated or ill-formed
// character.
bool IsUpperChar(const char* p) { return UpperProperty::Get()->ContainsUTF8Char(p); }
bool IsLowerChar(const char* p) { return LowerProperty::Get()->ContainsUTF8Char(p); }
bool IsTitleChar(const char* p) { return TitleProperty::Get()->ContainsUTF8Char(p); }

bool FirstCharIsUpper(const char* s) { return FirstCharDecodes(s) && IsUpperChar(s); }
bool FirstCharIsLower(const char* s) { return FirstCharDecodes(s) && IsLowerChar(s); }

bool IsWhitespaceCodepoint(char32 cp) {
  if (cp == 0x20) return true;
  char bytes[4];
  const int32_t n = EncodeRune(bytes, &cp);
  return UTF8PropertyTableLookup(&kWhitespacePropertyTable, bytes, n);
}

int32_t WhitespaceSpan(const char* s, int32_t len) {
  return WhitespaceProperty::Get()->Span(s, len);
}

int32_t WhitespaceSpanNot(const char* s, int32_t len) {
  return WhitespaceProperty::Get()->SpanNot(s, len);
}

int32_t GetCapitalizationFromUTF8String(const char* s, int32_t len) {
  if (len < 0) len = 0;
  if (!UniLib::IsStructurallyValid(s, len)) {
    LOG_EVERY_N_SEC(ERROR, 60)
        << "GetCapitalizationFromUTF8String: ill-formed UTF-8 encountered";
    // The copy is scanned with the original len, so the coercion has to keep the byte length; a
    // bad byte read as a space is uncased, so "A\xFFbc" still gives FIRST_UPPER.
    const std::string coerced = UniLib::CoercedToStructurallyValid(s, len, ' ');
    return CapitalizationOf(coerced.data(), len);
  }
  return CapitalizationOf(s, len);
}

void ToUpperInPlace(std::string* s) {
  *s = UniLib::ToUpper(s->data(), static_cast<int32_t>(s->size()));
}

void ConvertFirstCharCase(char* dst, const char* src, int32_t len, int32_t dst_room,
                          int32_t* consumed, int32_t* filled, bool upper) {
  *consumed = 0;
  *filled = 0;
  if (len <= 0 || dst_room <= 0) return;
  const int32_t n = LeadLength(src);
  // Only the first character is converted, and UniLib fills consumed and filled; consumed stays 0
  // when the result needs more than dst_room, as for U+00B5 with one byte of room.
  if (n <= len && UniLib::IsStructurallyValid(src, n)) {
    if (upper) {
      UniLib::ToUpperInto(src, n, dst, dst_room, consumed, filled);
    } else {
      UniLib::ToLowerFolded(src, n, true, dst, dst_room, consumed, filled, nullptr);
    }
    return;
  }
  const std::string text(src, len);
  LOG(ERROR) << absl::StrFormat("Invalid UTF-8: [%s]  Hex: [%s]", text,
                                absl::BytesToHexString(text));
  // One byte is consumed, so a caller stepping through the text resumes at the next byte.
  dst[0] = ' ';
  *consumed = 1;
  *filled = 1;
}

void UppercaseFirstLetter(std::string* s) {
  char buffer[4];
  int32_t consumed, filled;
  ConvertFirstCharCase(buffer, s->data(), static_cast<int32_t>(s->size()), sizeof(buffer),
                       &consumed, &filled, true);
  s->replace(0, consumed, buffer, filled);
}

void HalfwidthKatakanaToFullwidth(const char* s, int32_t len, std::string* out) {
  out->clear();
  if (len <= 0) return;
  out->reserve(len);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
  int32_t i = 0;
  while (i < len) {
    // Half-width katakana are three-byte sequences led by 0xEF; any other byte, or a tail shorter
    // than three bytes, is copied one byte at a time.
    if (len - i < 3 || p[i] != 0xEF) {
      out->push_back(s[i]);
      ++i;
      continue;
    }
    char32 half = -1;
    // EF BD A1..BF encode U+FF61..U+FF7F and EF BE 80..9F encode U+FF80..U+FF9F; for example EF BD
    // B6 gives 0xFF40 + 0x36 = U+FF76. Other EF sequences are copied whole.
    if (p[i + 1] == 0xBD && p[i + 2] >= 0xA1 && p[i + 2] <= 0xBF) {
      half = 0xFF40 + (p[i + 2] - 0x80);
    } else if (p[i + 1] == 0xBE && p[i + 2] >= 0x80 && p[i + 2] <= 0x9F) {
      half = 0xFF80 + (p[i + 2] - 0x80);
    }
    if (half < 0) {
      out->append(s + i, 3);
      i += 3;
      continue;
    }
    char32 wide = kHalfwidthKatakanaWide[half - 0xFF61];
    // A sound mark with no letter to combine with becomes a spacing mark, as in U+FF9C U+FF9E.
    if (half == 0xFF9E) wide = 0x309B;
    if (half == 0xFF9F) wide = 0x309C;
    i += 3;
    // Voiced U+FF73 becomes U+30F4; voiced after U+FF76..U+FF84 or the U+FF8A..U+FF8E row adds 1,
    // and semi-voiced on that row adds 2, so U+FF8A U+FF9F gives U+30D1. A mark that does not
    // combine is left for the next pass.
    if (len - i >= 3 && p[i] == 0xEF && p[i + 1] == 0xBE &&
        (p[i + 2] == 0x9E || p[i + 2] == 0x9F)) {
      const bool voiced = p[i + 2] == 0x9E;
      const bool ha_row = half >= 0xFF8A && half <= 0xFF8E;
      if (voiced && half == 0xFF73) {
        wide = 0x30F4;
        i += 3;
      } else if (voiced && ((half >= 0xFF76 && half <= 0xFF84) || ha_row)) {
        wide += 1;
        i += 3;
      } else if (!voiced && ha_row) {
        wide += 2;
        i += 3;
      }
    }
    AppendCodePoint(wide, out);
  }
}

UnicodeScript GetUnicodeScriptFromICU(char32 cp) {
  const uint32_t c = static_cast<uint32_t>(cp);
  // The unsigned cast turns negative values into ones above 0x10FFFF, so -5 yields Common.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return UScript_Common;
  UErrorCode status = U_ZERO_ERROR;
  return UnicodeScriptFromICUScript(uscript_getScript(cp, &status));
}
