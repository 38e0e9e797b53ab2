// Unicode normalisation of UTF-8 text that may hold markup and HTML
// character references, with a record of every change.
//
// NormalizeMarkupUTF8 writes src[0, length) normalised with `normalizer` to
// *out (replacing its content; src may point into *out). The markup
// characters "<" and ">" are copied unchanged and never normalised. With
// `unescape`, character references are decoded and normalised together with
// the text around them, except that a reference to a markup character
// ("&lt;", "&#60;", "&amp;", ...) becomes the standard escape of that
// character. The mode adds:
//   kDropBidiControls: the bidirectional embedding, override and isolate
//     controls U+202A..U+202E and U+2066..U+2069 are deleted, literal or as
//     references;
//   kEscapeFullwidthMarkup: the full-width forms of " & ' < > become their
//     escapes, and "<" and ">" are ordinary text.
// When offset_map is given, edits from src to *out are appended to it.
// Ill-formed UTF-8 never fails; ICU failures are logged.
//
// NormalizeWithOffsetMap clears offset_map (when given) and NFC-normalises
// with kDropBidiControls, decoding references unless keep_references.
#ifndef I18N_ICU_HELPERS_MARKUP_NORMALIZER_H_
#define I18N_ICU_HELPERS_MARKUP_NORMALIZER_H_

#include <cstdint>
#include <string>

#include <unicode/normalizer2.h>

#include "i18n/icu/offsetmap.h"

namespace kelpicu {

enum NormalizeMarkupMode : int32_t {
  kDropBidiControls = 1,
  kEscapeFullwidthMarkup = 2,
};

void NormalizeMarkupUTF8(int32_t mode, const icu::Normalizer2* normalizer,
                         bool unescape, const char* src, int32_t length,
                         std::string* out, OffsetMap* offset_map);

void NormalizeWithOffsetMap(const char* text, int32_t length,
                            bool keep_references, std::string* out,
                            OffsetMap* offset_map);

}  // namespace kelpicu

#endif  // I18N_ICU_HELPERS_MARKUP_NORMALIZER_H_
