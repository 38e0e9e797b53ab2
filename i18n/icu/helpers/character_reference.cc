/*
 * Decodes one HTML character reference from a byte buffer of known length.
 * DecodeCharacterReference checks for the leading '&' and sends "&#" forms to DecodeNumeric.
 * DecodeNumeric counts digits to reject huge values before computing them, then passes the result
 * through FixUpNumericValue. Names are looked up by binary search in the sorted entity table.
 * Every scan checks its index against available before it reads.
 */
#include "i18n/icu/helpers/character_reference.h"

#include <cstring>

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "i18n/icu/helpers/html_entity_table.h"

namespace kelpicu {
namespace {

constexpr int32_t kReplacementCharacter = 0xFFFD;
constexpr int kMaxEntityNameLength = 15;

// Values 0..255 of numeric references: C0 controls other than TAB, LF, FF
// and CR, and DEL become a space; 0x80..0x9F are read as windows-1252, with
// its undefined bytes becoming a space.
int32_t FixUpLatin1(int32_t v) {
  static constexpr int32_t kWindows1252[32] = {
      0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0020, 0x017D, 0x0020,
      0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178};
  if (v == 0x09 || v == 0x0A || v == 0x0C || v == 0x0D) return v;
  if (v < 0x20 || v == 0x7F) return 0x20;
  if (v >= 0x80 && v <= 0x9F) return kWindows1252[v - 0x80];
  return v;
}

int32_t FixUpNumericValue(int64_t v) {
  // FixUpLatin1 covers 0..255; for example 0x01 becomes a space and 0x09 stays a tab.
  if (v <= 0xFF) return FixUpLatin1(static_cast<int32_t>(v));
  if (v < 0xD800) return static_cast<int32_t>(v);
  // U+FDD0..U+FDEF are noncharacters and become U+FFFD.
  if (v >= 0xFDD0 && v <= 0xFDEF) return kReplacementCharacter;
  if (v <= 0xDFFF || v > 0x10FFFF) return kReplacementCharacter;
  // Catches the last two code points of every plane, so for example 0x1FFFE becomes U+FFFD.
  if ((v & 0xFFFE) == 0xFFFE) return kReplacementCharacter;
  return static_cast<int32_t>(v);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Callers test IsHexDigit first, so any byte that reaches this line is A..F.
  return c - 'A' + 10;
}

// Numeric reference; p[0..1] is "&#" and available >= 4.
int32_t DecodeNumeric(const char* p, int32_t available, int32_t* consumed) {
  const bool hex = p[2] == 'x' || p[2] == 'X';
  int32_t pos = hex ? 3 : 2;
  while (pos < available && p[pos] == '0') ++pos;
  // Nothing but zeros before the end of the buffer means no reference.
  if (pos >= available) return -1;
  const int32_t first = pos;
  int32_t value;
  if (hex) {
    // A non-digit after the prefix or the zeros is no reference: "&#x;" and "&#0;" both return -1.
    if (!IsHexDigit(p[pos])) return -1;
    while (pos < available && IsHexDigit(p[pos])) ++pos;
    const int32_t digits = pos - first;
    // Eight hex digits starting at 8 or above reach 0x80000000, so U+FFFD is settled without
    // computing; shorter runs fit in int64_t, and FixUpNumericValue rejects anything above
    // 0x10FFFF.
    if (digits >= 9 || (digits == 8 && p[first] >= '8')) {
      value = kReplacementCharacter;
    } else {
      int64_t v = 0;
      for (int32_t k = first; k < pos; ++k) v = v * 16 + HexValue(p[k]);
      value = FixUpNumericValue(v);
    }
  } else {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(p[pos]))) return -1;
    while (pos < available && absl::ascii_isdigit(static_cast<unsigned char>(p[pos]))) {
      ++pos;
    }
    const int32_t digits = pos - first;
    // Nine digits are at least 100000000, far above 0x10FFFF, and eleven or more could overflow;
    // ten digits are compared as text with 2147483647, and those above it become U+FFFD at once.
    if (digits == 9 || digits >= 11 ||
        (digits == 10 &&
         absl::string_view(p + first, 10) > absl::string_view("2147483647"))) {
      value = kReplacementCharacter;
    } else {
      int64_t v = 0;
      for (int32_t k = first; k < pos; ++k) v = v * 10 + (p[k] - '0');
      value = FixUpNumericValue(v);
    }
  }
  // The ';' is optional for numeric references and is consumed only when present.
  if (pos < available && p[pos] == ';') ++pos;
  *consumed = pos;
  return value;
}

int32_t LookUpEntity(absl::string_view name) {
  int lo = 0;
  // The search relies on kHtmlEntities being sorted byte-wise, which the test checks.
  int hi = kNumHtmlEntities;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const int cmp = name.compare(kHtmlEntities[mid].name);
    if (cmp == 0) return kHtmlEntities[mid].code_point;
    if (cmp < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

}  // namespace

bool IsHexDigit(char c) {
  return absl::ascii_isxdigit(static_cast<unsigned char>(c));
}

int32_t DecodeCharacterReference(const char* p, int32_t available,
                                 int32_t* consumed) {
  if (available < 1 || p[0] != '&') {
    *consumed = 0;
    return -1;
  }
  *consumed = 1;
  // A lone '&' leaves consumed at 1, as for every '&' that starts no reference.
  if (available == 1) return -1;
  if (p[1] == '#') {
    // So "&#9" is no reference; DecodeNumeric reads p[2] without checking available.
    if (available < 4) return -1;
    return DecodeNumeric(p, available, consumed);
  }
  int32_t end = 1;
  // Takes the longest alphanumeric run, so "&ampx;" looks up "ampx", not "amp".
  while (end < available &&
         absl::ascii_isalnum(static_cast<unsigned char>(p[end]))) {
    ++end;
  }
  const int32_t name_length = end - 1;
  // Longer names cannot be in the table and are rejected before the search.
  if (name_length > kMaxEntityNameLength) return -1;
  const int32_t value = LookUpEntity(absl::string_view(p + 1, name_length));
  if (value < 0) return -1;
  const bool has_semicolon = end < available && p[end] == ';';
  // Values under 256 may omit the ';' ("&eacute" gives 0xE9); higher ones may not ("&hellip" gives
  // -1).
  if (value >= 256 && !has_semicolon) return -1;
  *consumed = end + (has_semicolon ? 1 : 0);
  return value;
}

}  // namespace kelpicu
