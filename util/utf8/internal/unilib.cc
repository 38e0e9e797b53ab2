/*
 * Validates, decodes, encodes and case-maps UTF-8. Validity comes from two state-table scanners
 * run by GenericScan, one for structural and one for interchange validity; the Span functions
 * return how many leading bytes pass, and the Is and Coerce functions build on them. Case mapping
 * runs the lowercase and uppercase replace tables through a growing buffer and, on invalid input,
 * logs, coerces with spaces and maps again. Decode serves both the length-bounded and the
 * unbounded rune decoder.
 */
#include "util/utf8/internal/unilib.h"

#include <cstring>
#include <memory>

#include "absl/strings/string_view.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "util/utf8/internal/utf8statetable.h"
#include "util/utf8/proptables/utf8_tables.h"

namespace UniLib {
namespace {

// 1 exactly for the control characters allowed in interchange text.
const uint8_t kValidControl[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

using SpanFunction = int32_t (*)(const char*, int32_t);

// Copies src to dst, then alternates: keep the valid span, overwrite the one byte it stopped at
// with replace_char, and scan again from the next byte. The length never changes, so dst_bytes
// must cover src_bytes.
char* Coerce(SpanFunction span, const char* src, int32_t src_bytes, char replace_char,
             char* dst, int32_t dst_bytes) {
  CHECK(dst_bytes >= src_bytes);
  CHECK(replace_char >= 0x20 && replace_char <= 0x7E);
  if (src_bytes <= 0) return dst;
  // In-place callers pass the same buffer for both, so no copy is made.
  if (src != dst) memmove(dst, src, src_bytes);
  int32_t pos = 0;
  for (;;) {
    pos += span(dst + pos, src_bytes - pos);
    if (pos >= src_bytes) break;
    dst[pos++] = replace_char;
  }
  return dst;
}

// Caller text in an error line: escaped and cut (base/log_escape.h).
std::string EscapedForLog(const char* text, int32_t length) {
  return base::EscapeForLog(absl::string_view(text, length > 0 ? length : 0));
}

// An output buffer of a given size, inline up to 256 bytes.
class CaseBuffer {
 public:
  explicit CaseBuffer(int32_t size) : size_(size) {
    // Sizes above the 256 inline bytes go to the heap; data() picks whichever is in use.
    if (size_ > static_cast<int32_t>(sizeof(inline_))) heap_.reset(new char[size_]);
  }
  char* data() { return heap_ ? heap_.get() : inline_; }
  int32_t size() const { return size_; }

 private:
  int32_t size_;
  char inline_[256];
  std::unique_ptr<char[]> heap_;
};

// Maps text through `replace` into *result, growing the buffer by half while
// a mapping does not fit. The case tables accept every structurally valid
// character and stop at anything else, so a pass that ends before the end of
// the text shows that the text is not structurally valid: then false is
// returned and *result is to be dropped. Checking validity this way instead
// of in a pass of its own saves a scan of the text.
template <typename Replace>
bool MapCase(const char* text, int32_t length, int32_t extra, Replace replace,
             std::string* result) {
  int32_t size = length + extra;
  while (true) {
    CaseBuffer buffer(size);
    int32_t consumed = 0, filled = 0;
    // consumed and filled tell how far a pass got; its output is kept even when it stops for room,
    // and the next pass resumes after the consumed input.
    const int e = replace(text, length, buffer.data(), buffer.size(), &consumed, &filled);
    result->append(buffer.data(), filled);
    if (e != kExitNoRoom) return e == kExitDone;
    text += consumed;
    length -= consumed;
    // Example: ToLower of 100 bytes starts with 132 bytes of room, then 198, then 297 if needed.
    size = size + size / 2;
  }
}

}  // namespace

int32_t SpanStructurallyValid(const char* text, int32_t length) {
  if (length <= 0) return 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  int32_t pos = 0;
  // ASCII fast path, 8 bytes at a time; memcpy avoids unaligned loads, and any set top bit in
  // either word ends it.
  while (length - pos >= 8) {
    uint32_t w0, w1;
    memcpy(&w0, p + pos, 4);
    memcpy(&w1, p + pos + 4, 4);
    if (((w0 | w1) & 0x80808080u) != 0) break;
    pos += 8;
  }
  while (pos < length && p[pos] < 0x80) ++pos;
  if (pos == length) return pos;
  int32_t consumed = 0;
  // The scan starts at the first non-ASCII byte and consumed is relative to it, hence pos +.
  GenericScan(&kUTF8StructurallyValidScanner, text + pos, length - pos, &consumed);
  return pos + consumed;
}

bool IsStructurallyValid(const char* text, int32_t length) {
  // A negative length is treated as empty, which counts as valid.
  return SpanStructurallyValid(text, length) == (length > 0 ? length : 0);
}

int32_t SpanInterchangeValid(const char* text, int32_t length) {
  int32_t consumed = 0;
  GenericScan(&kUTF8InterchangeValidScanner, text, length, &consumed);
  return consumed;
}

bool IsInterchangeValid(const char* text, int32_t length) {
  return SpanInterchangeValid(text, length) == (length > 0 ? length : 0);
}

bool IsInterchangeValidCodepoint(char32 cp) {
  const uint32_t c = static_cast<uint32_t>(cp);
  // Below 0x20 only the controls marked in kValidControl pass; the push_back test shows the tab
  // allowed and 0x0B not.
  if (c < 0x20) return kValidControl[c] != 0;
  if (c < 0x7F) return true;
  // From here: DEL and the C1 controls fail, surrogates fail, U+FDD0..U+FDEF and every code point
  // ending in FFFE or FFFF fail, as does anything past U+10FFFF, negatives included.
  if (c < 0xA0) return false;
  if (c <= 0xD7FF) return true;
  if (c < 0xE000) return false;
  if (c < 0xFDD0) return true;
  if (c < 0xFDF0) return false;
  if (c > 0x10FFFF) return false;
  return (c & 0xFFFE) != 0xFFFE;
}

bool IsValidCodepoint(char32 cp) {
  const uint32_t c = static_cast<uint32_t>(cp);
  // Unlike IsInterchangeValidCodepoint, accepts controls and noncharacters; only surrogates and
  // out-of-range values fail.
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0x10FFFF);
}

bool IsUTF8ValidCodepoint(const char* text, int32_t length) {
  if (length <= 0) return false;
  char32 rune;
  int32_t bytes;
  // DecodesValidRune lets surrogates through, so IsValidCodepoint rejects them here.
  return DecodesValidRune(text, length, &rune, &bytes) && IsValidCodepoint(rune);
}

char* CoerceToStructurallyValid(const char* src, int32_t src_bytes, char replace_char,
                                char* dst, int32_t dst_bytes) {
  return Coerce(&SpanStructurallyValid, src, src_bytes, replace_char, dst, dst_bytes);
}

std::string CoercedToStructurallyValid(const char* src, int32_t length,
                                       char replace_char) {
  std::string out(length > 0 ? length : 0, '\0');
  if (length > 0) {
    CoerceToStructurallyValid(src, length, replace_char, &out[0], length);
  }
  return out;
}

void CoerceToStructurallyValidInPlace(std::string* text, char replace_char) {
  if (text == nullptr || text->empty()) return;
  const int32_t n = static_cast<int32_t>(text->size());
  CoerceToStructurallyValid(text->data(), n, replace_char, &(*text)[0], n);
}

char* CoerceToInterchangeValid(const char* src, int32_t src_bytes, char replace_char,
                               char* dst, int32_t dst_bytes) {
  return Coerce(&SpanInterchangeValid, src, src_bytes, replace_char, dst, dst_bytes);
}

void CoerceToInterchangeValidInPlace(std::string* text, char replace_char) {
  if (text == nullptr || text->empty()) return;
  const int32_t n = static_cast<int32_t>(text->size());
  CoerceToInterchangeValid(text->data(), n, replace_char, &(*text)[0], n);
}

std::string ToLower(const char* text, int32_t length) {
  if (length < 0) length = 0;
  std::string result;
  // Starts with 32 bytes of room over the input; MapCase grows it if needed.
  const bool valid =
      MapCase(text, length, 32, [](const char* s, int32_t n, char* d, int32_t room,
                                   int32_t* consumed, int32_t* filled) {
        int32_t changed;
        return LowercaseReplace(s, n, d, room, consumed, filled, &changed, true, false,
                                nullptr);
      }, &result);
  if (valid) return result;
  // The partial result is dropped; the whole input is coerced with spaces and lowercased again,
  // and the coerced text is structurally valid, so the second pass maps it to the end.
  LOG(ERROR) << "Invalid UTF-8: " << EscapedForLog(text, length);
  const std::string coerced = CoercedToStructurallyValid(text, length, ' ');
  return ToLower(coerced.data(), static_cast<int32_t>(coerced.size()));
}

std::string LowercaseString(const char* text, int32_t length) {
  return ToLower(text, length);
}

std::string ToUpper(const char* text, int32_t length) {
  if (length < 0) length = 0;
  std::string result;
  const bool valid =
      MapCase(text, length, 8, [](const char* s, int32_t n, char* d, int32_t room,
                                  int32_t* consumed, int32_t* filled) {
        int32_t changed;
        return UppercaseReplace(s, n, d, room, consumed, filled, &changed);
      }, &result);
  if (valid) return result;
  LOG(ERROR) << "Invalid UTF-8: " << EscapedForLog(text, length);
  const std::string coerced = CoercedToStructurallyValid(text, length, ' ');
  return ToUpper(coerced.data(), static_cast<int32_t>(coerced.size()));
}

void ToLowerFolded(const char* src, int32_t length, bool widen_kana, char* dst,
                   int32_t dst_room, int32_t* bytes_consumed, int32_t* bytes_filled,
                   OffsetMap* offset_map) {
  if (length < 0) length = 0;
  int32_t changed;
  // Unlike ToLower, output goes straight into the caller's buffer, so validity is checked up front
  // rather than inferred from where the mapping stopped.
  if (IsStructurallyValid(src, length)) {
    LowercaseReplace(src, length, dst, dst_room, bytes_consumed, bytes_filled, &changed,
                     false, widen_kana, offset_map);
    return;
  }
  LOG(ERROR) << "Invalid UTF-8: " << EscapedForLog(src, length);
  const std::string coerced = CoercedToStructurallyValid(src, length, ' ');
  LowercaseReplace(coerced.data(), length, dst, dst_room, bytes_consumed, bytes_filled,
                   &changed, false, widen_kana, offset_map);
}

void ToUpperInto(const char* src, int32_t length, char* dst, int32_t dst_room,
                 int32_t* bytes_consumed, int32_t* bytes_filled) {
  if (length < 0) length = 0;
  int32_t changed;
  if (IsStructurallyValid(src, length)) {
    UppercaseReplace(src, length, dst, dst_room, bytes_consumed, bytes_filled, &changed);
    return;
  }
  LOG(ERROR) << "Invalid UTF-8: " << EscapedForLog(src, length);
  const std::string coerced = CoercedToStructurallyValid(src, length, ' ');
  UppercaseReplace(coerced.data(), length, dst, dst_room, bytes_consumed, bytes_filled,
                   &changed);
}

}  // namespace UniLib

bool IsStructurallyValidUTF8(const char* text, int32_t length) {
  return UniLib::IsStructurallyValid(text, length);
}

namespace {

constexpr char32 kReplacement = 0xFFFD;

// Shared body of DecodeRuneN and DecodeRune; `bounded` selects the length checks.
inline int32_t Decode(char32* rune, const uint8_t* s, int32_t length, bool bounded) {
  // In bounded mode, 0 bytes with U+FFFD means the text ended inside a character (or was empty),
  // while 1 means the byte at s[0] is bad.
  if (bounded && length <= 0) {
    *rune = kReplacement;
    return 0;
  }
  const uint32_t c = s[0];
  if (c < 0x80) {
    *rune = c;
    return 1;
  }
  if (bounded && length < 2) {
    *rune = kReplacement;
    return 0;
  }
  // XOR with 0x80 maps a continuation byte to 0..0x3F, so (c1 & 0xC0) != 0 rejects anything else;
  // c < 0xC0 rejects a continuation byte used as a lead.
  const uint32_t c1 = s[1] ^ 0x80;
  if ((c1 & 0xC0) != 0 || c < 0xC0) {
    *rune = kReplacement;
    return 1;
  }
  if (c < 0xE0) {
    const uint32_t l = ((c & 0x1F) << 6) | c1;
    // Overlong two-byte forms (lead C0 or C1) decode below 0x80 and are rejected.
    if (l < 0x80) {
      *rune = kReplacement;
      return 1;
    }
    *rune = l;
    return 2;
  }
  if (bounded && length < 3) {
    *rune = kReplacement;
    return 0;
  }
  const uint32_t c2 = s[2] ^ 0x80;
  if ((c2 & 0xC0) != 0) {
    *rune = kReplacement;
    return 1;
  }
  if (c < 0xF0) {
    const uint32_t l = ((c & 0x0F) << 12) | (c1 << 6) | c2;
    // Overlong three-byte forms are rejected; surrogates are not, and callers check them
    // separately.
    if (l < 0x800) {
      *rune = kReplacement;
      return 1;
    }
    *rune = l;
    return 3;
  }
  if (bounded && length < 4) {
    *rune = kReplacement;
    return 0;
  }
  const uint32_t c3 = s[3] ^ 0x80;
  // c >= 0xF8 rejects leads that announce five or more bytes.
  if ((c3 & 0xC0) != 0 || c >= 0xF8) {
    *rune = kReplacement;
    return 1;
  }
  const uint32_t l = ((c & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3;
  // Below 0x10000 is overlong and above 0x10FFFF is out of range, so F4 90 80 80 fails here.
  if (l < 0x10000 || l > 0x10FFFF) {
    *rune = kReplacement;
    return 1;
  }
  *rune = l;
  return 4;
}

}  // namespace

int32_t DecodeRuneN(char32* rune, const char* text, int32_t length) {
  return Decode(rune, reinterpret_cast<const uint8_t*>(text), length, true);
}

int32_t DecodeRune(char32* rune, const char* text) {
  // Unbounded: reads past s[0] only while the bytes continue the character, so a NUL terminator
  // stops it, since 0x00 is no continuation byte.
  return Decode(rune, reinterpret_cast<const uint8_t*>(text), 4, false);
}

bool DecodesValidRune(const char* text, int32_t length, char32* rune, int32_t* bytes) {
  *bytes = DecodeRuneN(rune, text, length);
  // A decoded U+FFFD is real only when it took 3 bytes; 0 or 1 bytes mark an error.
  return *rune != kReplacement || *bytes == 3;
}

int32_t EncodeRune(char* buffer, const char32* rune) {
  uint32_t c = static_cast<uint32_t>(*rune);
  if (c <= 0x7F) {
    buffer[0] = static_cast<char>(c);
    return 1;
  }
  if (c <= 0x7FF) {
    buffer[0] = static_cast<char>(0xC0 | (c >> 6));
    buffer[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  // Only values above U+10FFFF, negatives included, are replaced; surrogates are written as is.
  if (c > 0x10FFFF) c = kReplacement;
  if (c <= 0xFFFF) {
    buffer[0] = static_cast<char>(0xE0 | (c >> 12));
    buffer[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buffer[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  buffer[0] = static_cast<char>(0xF0 | (c >> 18));
  buffer[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  buffer[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  buffer[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

bool IsFullRune(const char* text, int32_t length) {
  if (length <= 0) return false;
  const uint8_t c = static_cast<uint8_t>(text[0]);
  if (c < 0x80) return true;
  // Only the lead decides: a two-byte lead is full once a second byte exists, whatever that byte
  // is.
  if (length == 1) return false;
  if (c < 0xE0) return true;
  if (length == 2) return false;
  if (length == 3) return c < 0xF0;
  return true;
}

int32_t UTF8EncodedLength(char32 cp) {
  // 0 marks a value with no UTF-8 form, negative or above U+10FFFF; surrogates still report 3.
  if (cp < 0) return 0;
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp <= 0xFFFF) return 3;
  if (cp < 0x110000) return 4;
  return 0;
}
