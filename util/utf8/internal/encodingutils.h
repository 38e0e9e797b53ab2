// Small UTF-8 helpers: character lengths by lead byte, counting, decoding a
// buffer into code points (U+FFFD per malformed byte) and encoding code
// points (U+FFFD for surrogates and values above U+10FFFF).
#ifndef UTIL_UTF8_INTERNAL_ENCODINGUTILS_H_
#define UTIL_UTF8_INTERNAL_ENCODINGUTILS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "util/utf8/internal/char32.h"

namespace EncodingUtils {

// 0 for an empty NUL-terminated string, else 1..4 by the lead byte's high
// four bits (a continuation byte counts as 1).
int32_t UTF8FirstCharLength(const char* s);
// s advanced by the length its lead byte announces (no NUL check).
const char* NextUTF8Char(const char* s);
// length minus the continuation bytes in s[0, length).
int32_t UTF8StrLen(const char* s, int32_t length);
// Characters before the first NUL, the first malformed or truncated
// character, or the end.
int32_t UTF8ValidCharCount(const char* s, int32_t length);
void DecodeUTF8Buffer(const char* s, int32_t length, std::vector<char32>* out);
void DecodeUTF8(absl::string_view text, std::vector<char32>* out);
// DecodeRune of the first character; returns its byte count.
int32_t DecodeUTF8Char(const char* s, char32* cp);
// Writes the UTF-8 form of cp (U+FFFD for a surrogate or a value outside
// 0..U+10FFFF) to bytes, which holds 4; returns the byte count.
int32_t EncodeUTF8Char(char32 cp, char* bytes);
std::string EncodeUTF8(const char32* cps, int32_t count);

}  // namespace EncodingUtils

#endif  // UTIL_UTF8_INTERNAL_ENCODINGUTILS_H_
