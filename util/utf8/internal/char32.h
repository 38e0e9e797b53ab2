// A Unicode code point or a value that claims to be one (signed 32 bits, so
// that negative values can be tested and rejected).
#ifndef UTIL_UTF8_INTERNAL_CHAR32_H_
#define UTIL_UTF8_INTERNAL_CHAR32_H_

#include <cstdint>

typedef int32_t char32;

#endif  // UTIL_UTF8_INTERNAL_CHAR32_H_
