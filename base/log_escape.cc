#include "base/log_escape.h"

#include <cstdint>

#include "absl/strings/escaping.h"

namespace base {
namespace {

// Length of the well-formed UTF-8 sequence of two to four bytes at the start
// of `s` (Unicode's table of well-formed byte sequences), or 0.
size_t MultiByteCharLength(absl::string_view s) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = at(0);
  size_t length;
  uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string EscapeForLog(absl::string_view bytes) {
  std::string out;
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t c = static_cast<uint8_t>(bytes[at]);
    size_t length = 1;
    if (c >= 0x80) length = MultiByteCharLength(bytes.substr(at));
    if (at + (length == 0 ? 1 : length) > kMaxLoggedBytes) break;
    if (length > 1) {
      out.append(bytes.data() + at, length);
    } else if (c < 0x20 || c >= 0x7F || c == '\\') {
      out += absl::CHexEscape(absl::string_view(bytes.data() + at, 1));
      length = 1;
    } else {
      out.push_back(static_cast<char>(c));
    }
    at += length;
  }
  if (at < bytes.size()) out += "...";
  return out;
}

}  // namespace base
