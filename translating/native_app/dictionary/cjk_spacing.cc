#include "translating/native_app/dictionary/cjk_spacing.h"

#include "translating/native_app/dictionary/word_encoding.h"

namespace translating::native_app::mergeddict {

// Copies text code point by code point, re-encoding each one, and adds a space after each
// character in the two ranges unless it is the last or is already followed by a space.
std::string SpaceOutCjkThai(absl::string_view text) {
  std::string out;
  const char* pos = text.data();
  const char* end = pos + text.size();
  while (pos < end) {
    const uint32_t ch = DecodeUtf8Char(&pos, end);
    AppendCodepointUtf8(ch, &out);
    const bool spaced = (ch >= 0x3000 && ch <= 0xFFFF) || (ch >= 0x0E00 && ch <= 0x0EFF);
    // Only the next raw byte is compared with a space.
    if (spaced && pos < end && *pos != ' ') out.push_back(' ');
  }
  return out;
}

}  // namespace translating::native_app::mergeddict
