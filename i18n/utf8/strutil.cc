#include "i18n/utf8/strutil.h"

#include <algorithm>

#include "base/logging.h"

namespace {

// ICU's lead/trail validity tables: for a three-byte lead, bit (second >> 5)
// of the entry at lead & 0F; for a four-byte lead, bit (lead & 7) of the
// entry at second >> 4.
const uint8_t kThreeByteSecond[16] = {0x20, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
                                      0x30, 0x30, 0x30, 0x30, 0x30, 0x10, 0x30, 0x30};
const uint8_t kFourByteSecond[16] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x1E, 0x0F, 0x0F, 0x0F, 0x00, 0x00, 0x00, 0x00};

inline bool IsTrail(uint8_t c) { return (c & 0xC0) == 0x80; }

// Bytes of the character at p[0], limited to the n >= 1 bytes available.
size_t CharLength(const uint8_t* p, size_t n) {
  if (n == 1) return 1;
  const uint8_t lead = p[0];
  if (lead < 0xC2 || lead > 0xF4) return 1;
  if (lead <= 0xDF) return IsTrail(p[1]) ? 2 : 1;
  if (lead <= 0xEF) {
    if (((kThreeByteSecond[lead & 0x0F] >> (p[1] >> 5)) & 1) == 0) return 1;
    return (n > 2 && IsTrail(p[2])) ? 3 : 2;
  }
  if (((kFourByteSecond[p[1] >> 4] >> (lead & 7)) & 1) == 0) return 1;
  if (n <= 2 || !IsTrail(p[2])) return 2;
  if (n <= 3 || !IsTrail(p[3])) return 3;
  return 4;
}

}  // namespace

ByUTF8CharLength::ByUTF8CharLength(int32_t length) : length_(length) {
  CHECK(0 < length);
}

absl::string_view ByUTF8CharLength::Find(absl::string_view text, size_t pos) const {
  const size_t start = std::min(pos, text.size());
  const size_t rest = text.size() - start;
  if (rest < static_cast<size_t>(length_)) return text.substr(text.size(), 0);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t i = start;
  for (int32_t k = 0; k < length_ && i < text.size(); ++k) {
    i += CharLength(p + i, text.size() - i);
  }
  return text.substr(i, 0);
}
