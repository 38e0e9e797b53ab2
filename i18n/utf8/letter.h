// Letter helpers on UTF-8 text: case tests of a character, the case pattern
// of a word, uppercasing of a word or of its first letter, half-width to
// full-width katakana, white space (Unicode 12.1 White_Space) and the script
// of a code point through ICU. Ill-formed UTF-8 is never fatal here: tests
// answer false, the case pattern works on a copy coerced with spaces, and
// first-character conversion writes one space for it.
#ifndef I18N_UTF8_LETTER_H_
#define I18N_UTF8_LETTER_H_

#include <cstdint>
#include <string>

#include "util/utf8/internal/char32.h"
#include "util/utf8/proptables/script_enum.h"

// Case pattern of a word (GetCapitalizationFromUTF8String).
enum Capitalization : int32_t {
  ALL_LOWER = 0,    // the cased characters are lowercase
  ALL_UPPER = 1,    // the cased characters are upper- or titlecase
  FIRST_UPPER = 2,  // first cased upper/title, next lower, no later uppercase
  MIXED_CASE = 3,
  NO_CASE = 4,      // no cased character (also an empty text)
};

// The character at p (length announced by its lead byte) is Lu / Ll / Lt.
bool IsUpperChar(const char* p);
bool IsLowerChar(const char* p);
bool IsTitleChar(const char* p);
// As above for the first character of a NUL-terminated string; false for an
// empty string or a first character that does not decode.
bool FirstCharIsUpper(const char* s);
bool FirstCharIsLower(const char* s);

bool IsWhitespaceCodepoint(char32 cp);
int32_t WhitespaceSpan(const char* s, int32_t len);
int32_t WhitespaceSpanNot(const char* s, int32_t len);

int32_t GetCapitalizationFromUTF8String(const char* s, int32_t len);

void ToUpperInPlace(std::string* s);
// Replaces the first character by its simple uppercase (unchanged when it has
// none or the uppercase would not fit in 4 bytes).
void UppercaseFirstLetter(std::string* s);
// Converts the first character of src[0, len) into dst (dst_room bytes):
// uppercase, or lowercase with width folding and kana widening. An
// ill-formed first character is logged and written as one space.
void ConvertFirstCharCase(char* dst, const char* src, int32_t len, int32_t dst_room,
                          int32_t* consumed, int32_t* filled, bool upper);

// Half-width katakana U+FF61..U+FF9F to full width, combining a following
// (semi-)voiced sound mark where a precomposed form exists.
void HalfwidthKatakanaToFullwidth(const char* s, int32_t len, std::string* out);

// Script of cp by ICU (Common for surrogates and values above U+10FFFF).
UnicodeScript GetUnicodeScriptFromICU(char32 cp);

#endif  // I18N_UTF8_LETTER_H_
