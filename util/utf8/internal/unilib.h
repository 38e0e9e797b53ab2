// UTF-8 toolkit: validity tests and spans, coercion of invalid bytes to a
// printable ASCII replacement byte, lower- and uppercasing (Unicode 12.1
// simple mappings), and code-point decoders and encoders.
//
// Structurally valid UTF-8 is the shortest form of U+0000..U+D7FF and
// U+E000..U+10FFFF. Interchange-valid text is structurally valid and holds
// only U+0009, U+000A, U+000C, U+000D, U+0020..U+007E, U+00A0..U+D7FF,
// U+E000..U+FDCF and U+FDF0..U+10FFFF without the last two code points of
// each plane. Texts are (pointer, byte length) pairs; no NUL is needed
// except by DecodeRune.
#ifndef UTIL_UTF8_INTERNAL_UNILIB_H_
#define UTIL_UTF8_INTERNAL_UNILIB_H_

#include <cstdint>
#include <string>

#include "util/utf8/internal/char32.h"

class OffsetMap;

namespace UniLib {

bool IsStructurallyValid(const char* text, int32_t length);
// Bytes of the longest structurally valid prefix ending at a character boundary.
int32_t SpanStructurallyValid(const char* text, int32_t length);
bool IsInterchangeValid(const char* text, int32_t length);
int32_t SpanInterchangeValid(const char* text, int32_t length);

bool IsInterchangeValidCodepoint(char32 cp);
bool IsValidCodepoint(char32 cp);
// length > 0, the first character decodes and is a valid code point.
bool IsUTF8ValidCodepoint(const char* text, int32_t length);

// Copies src to dst (which may equal src) and overwrites every byte that is
// not part of an acceptable character with replace_char (0x20..0x7E; fatal
// otherwise, as is dst_bytes < src_bytes). Returns dst; the length is kept.
char* CoerceToStructurallyValid(const char* src, int32_t src_bytes, char replace_char,
                                char* dst, int32_t dst_bytes);
std::string CoercedToStructurallyValid(const char* src, int32_t length,
                                       char replace_char);
void CoerceToStructurallyValidInPlace(std::string* text, char replace_char);
char* CoerceToInterchangeValid(const char* src, int32_t src_bytes, char replace_char,
                               char* dst, int32_t dst_bytes);
void CoerceToInterchangeValidInPlace(std::string* text, char replace_char);

// Case mapping of a whole text; structurally invalid text is logged and its
// copy coerced with ' ' is mapped instead.
std::string ToLower(const char* text, int32_t length);
std::string LowercaseString(const char* text, int32_t length);
std::string ToUpper(const char* text, int32_t length);

// One pass into the caller's buffer (lowercase with width folding, kana
// widening when widen_kana); what fits is reported through the counts.
void ToLowerFolded(const char* src, int32_t length, bool widen_kana, char* dst,
                   int32_t dst_room, int32_t* bytes_consumed, int32_t* bytes_filled,
                   OffsetMap* offset_map);
void ToUpperInto(const char* src, int32_t length, char* dst, int32_t dst_room,
                 int32_t* bytes_consumed, int32_t* bytes_filled);

}  // namespace UniLib

// Same test as UniLib::IsStructurallyValid.
bool IsStructurallyValidUTF8(const char* text, int32_t length);

// Decodes the first character of at most length bytes: U+FFFD with 0 bytes
// when the text is too short for it, with 1 byte when it is malformed.
int32_t DecodeRuneN(char32* rune, const char* text, int32_t length);
// As DecodeRuneN without a length: the text must hold the bytes its lead byte
// announces or end with a byte that is not a continuation byte.
int32_t DecodeRune(char32* rune, const char* text);
// DecodeRuneN succeeded (a real U+FFFD counts as success).
bool DecodesValidRune(const char* text, int32_t length, char32* rune, int32_t* bytes);
// Writes 1..4 bytes (values above U+10FFFF become U+FFFD); buffer holds 4.
int32_t EncodeRune(char* buffer, const char32* rune);
bool IsFullRune(const char* text, int32_t length);
// 0 for negative values and values above U+10FFFF.
int32_t UTF8EncodedLength(char32 cp);

#endif  // UTIL_UTF8_INTERNAL_UNILIB_H_
