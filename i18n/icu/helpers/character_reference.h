// Decoding of HTML character references ("&amp;", "&#65;", "&#x41;").
//
// DecodeCharacterReference looks at the `available` bytes at p and returns
// the code point of the reference that starts there, or -1 when p does not
// start one. *consumed receives the bytes the reference takes (including a
// following ";" when there is one); it is 0 when p[0] is not "&" and 1 for
// an "&" that starts no reference. Numeric values are fixed up the way
// browsers do (C0 controls to space, 0x80..0x9F as windows-1252, invalid
// values to U+FFFD). Named references with a value of 256 or more need the
// ";". Never reads beyond p + available.
#ifndef I18N_ICU_HELPERS_CHARACTER_REFERENCE_H_
#define I18N_ICU_HELPERS_CHARACTER_REFERENCE_H_

#include <cstdint>

namespace kelpicu {

int32_t DecodeCharacterReference(const char* p, int32_t available,
                                 int32_t* consumed);

// True for the ASCII bytes 0..9, a..f and A..F.
bool IsHexDigit(char c);

}  // namespace kelpicu

#endif  // I18N_ICU_HELPERS_CHARACTER_REFERENCE_H_
