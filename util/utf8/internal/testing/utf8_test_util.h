// Test support: UTF-8 text spelled by code point, so tests can name the
// characters they use instead of escaping their bytes. Each code point is
// written by EncodeRune, so values above U+10FFFF come out as U+FFFD.
#ifndef UTIL_UTF8_INTERNAL_TESTING_UTF8_TEST_UTIL_H_
#define UTIL_UTF8_INTERNAL_TESTING_UTF8_TEST_UTIL_H_

#include <initializer_list>
#include <string>

#include "util/utf8/internal/char32.h"
#include "util/utf8/internal/unilib.h"

namespace utf8_testing {

inline std::string Utf8(char32 cp) {
  char buf[4];
  return std::string(buf, EncodeRune(buf, &cp));
}

inline std::string Utf8(std::initializer_list<char32> cps) {
  std::string s;
  for (char32 cp : cps) s += Utf8(cp);
  return s;
}

}  // namespace utf8_testing

#endif  // UTIL_UTF8_INTERNAL_TESTING_UTF8_TEST_UTIL_H_
