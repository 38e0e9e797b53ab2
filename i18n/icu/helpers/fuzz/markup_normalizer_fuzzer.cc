// Fuzz entry point: text through the markup-aware normaliser and the
// character-reference decoder. The first byte picks the mode (bits 0-1),
// reference decoding (bit 2), the normaliser (bit 3: "n4m", else NFC) and
// whether an offset map is kept (bit 4); the rest is the text. The offset
// map must account for exactly the input and output lengths.
#include <cstddef>
#include <cstdint>
#include <string>

#include "i18n/icu/helpers/character_reference.h"
#include "i18n/icu/helpers/icu_normalizers.h"
#include "i18n/icu/helpers/markup_normalizer.h"
#include "i18n/icu/offsetmap.h"
#include "unicode/edits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  // A copy of exactly the text, so reads past it are caught.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int32_t length = static_cast<int32_t>(text.size());

  for (int32_t at = 0; at < length; ++at) {
    if (text[at] != '&') continue;
    int32_t consumed = -1;
    const int32_t code_point = kelpicu::DecodeCharacterReference(text.data() + at, length - at,
                                                                 &consumed);
    if (consumed < 1 || consumed > length - at || code_point > 0x10FFFF) __builtin_trap();
  }

  const icu::Normalizer2* normalizer =
      (control & 8) ? kelpicu::GetN4MNormalizer() : kelpicu::GetNFCNormalizer();
  if (normalizer == nullptr) return 0;
  std::string out;
  OffsetMap offsets;
  const bool keep_map = (control & 16) != 0;
  kelpicu::NormalizeMarkupUTF8(control & 3, normalizer, (control & 4) != 0, text.data(), length,
                               &out, keep_map ? &offsets : nullptr);
  if (keep_map && (offsets.edits().lengthDelta() != static_cast<int32_t>(out.size()) - length)) {
    __builtin_trap();
  }
  return 0;
}
