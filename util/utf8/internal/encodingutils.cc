/*
 * Byte-level UTF-8 helpers on top of the UniLib rune decoder and encoder. The length helpers read
 * only lead bytes, counting and decoding walk the buffer with DecodeRuneN, and encoding maps
 * invalid scalars to U+FFFD before calling EncodeRune.
 */
#include "util/utf8/internal/encodingutils.h"

#include "util/utf8/internal/unilib.h"

namespace EncodingUtils {
namespace {

// Indexed by the lead byte's high four bits; a continuation byte maps to 1, so a walk never stalls
// on one.
const uint8_t kFirstCharLength[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 4};

inline bool IsTrail(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

}  // namespace

int32_t UTF8FirstCharLength(const char* s) {
  if (*s == '\0') return 0;
  return kFirstCharLength[static_cast<uint8_t>(*s) >> 4];
}

const char* NextUTF8Char(const char* s) {
  return s + kFirstCharLength[static_cast<uint8_t>(*s) >> 4];
}

int32_t UTF8StrLen(const char* s, int32_t length) {
  int32_t n = length;
  for (int32_t i = 0; i < length; ++i) {
    // Only continuation bytes are subtracted, so an invalid lead such as 0xFF still counts as one
    // character.
    if (IsTrail(s[i])) --n;
  }
  return n;
}

int32_t UTF8ValidCharCount(const char* s, int32_t length) {
  int32_t count = 0;
  int32_t pos = 0;
  while (pos < length && s[pos] != '\0') {
    char32 rune;
    const int32_t n = DecodeRuneN(&rune, s + pos, length - pos);
    // U+FFFD with a length other than 3 marks a decode error (0 for a cut tail, 1 for a bad byte);
    // a literal U+FFFD is 3 bytes and counts.
    if (rune == 0xFFFD && n != 3) break;
    ++count;
    pos += n;
  }
  return count;
}

void DecodeUTF8Buffer(const char* s, int32_t length, std::vector<char32>* out) {
  out->clear();
  if (length <= 0) return;
  out->reserve(length);
  int32_t pos = 0;
  while (pos < length) {
    char32 rune;
    const int32_t n = DecodeRuneN(&rune, s + pos, length - pos);
    out->push_back(rune);
    // On error advance one byte, so each malformed byte yields its own U+FFFD and a cut tail (n ==
    // 0) cannot loop forever.
    pos += (rune == 0xFFFD && n != 3) ? 1 : n;
  }
}

void DecodeUTF8(absl::string_view text, std::vector<char32>* out) {
  DecodeUTF8Buffer(text.data(), static_cast<int32_t>(text.size()), out);
}

int32_t DecodeUTF8Char(const char* s, char32* cp) { return DecodeRune(cp, s); }

int32_t EncodeUTF8Char(char32 cp, char* bytes) {
  const uint32_t c = static_cast<uint32_t>(cp);
  // EncodeRune writes surrogates as is, so they and out-of-range values become U+FFFD here first.
  const char32 scalar = (c < 0xD800 || (c >= 0xE000 && c <= 0x10FFFF)) ? cp : 0xFFFD;
  return EncodeRune(bytes, &scalar);
}

std::string EncodeUTF8(const char32* cps, int32_t count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    char bytes[4];
    out.append(bytes, EncodeUTF8Char(cps[i], bytes));
  }
  return out;
}

}  // namespace EncodingUtils
