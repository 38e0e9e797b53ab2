/*
 * Implements UnicodeText on Repr, a byte buffer that either owns heap storage or points at a
 * caller's bytes. CopyUTF8, PointToUTF8 and push_back check interchange validity through UniLib
 * and replace offending input with spaces, so the iterator and size() can decode without checks.
 * Any write through reserve or resize first moves a pointing text into owned storage.
 */
#include "util/utf8/internal/unicodetext.h"

#include <algorithm>
#include <cstring>

#include "absl/strings/str_format.h"
#include "base/logging.h"
#include "util/utf8/internal/encodingutils.h"
#include "util/utf8/internal/unilib.h"

namespace {

inline bool IsTrail(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// Replaces each offending character (or malformed byte) of bytes[0, length)
// by one space, in place; returns the new length.
int32_t ConvertToInterchangeValid(char* bytes, int32_t length) {
  // src reads and dst writes the same buffer; dst never passes src, because each bad character of
  // one or more bytes becomes a single byte.
  int32_t src = 0;
  int32_t dst = 0;
  while (true) {
    const int32_t span = UniLib::SpanInterchangeValid(bytes + src, length - src);
    // After a replacement has shrunk the text, valid spans must shift left; memmove because the
    // ranges can overlap.
    if (src != dst) memmove(bytes + dst, bytes + src, span);
    src += span;
    dst += span;
    if (src >= length) break;
    char32 rune;
    int32_t n;
    // A decodable but disallowed character (a surrogate or U+0085) is skipped whole, an
    // undecodable byte alone: "a\xE4\xB8" becomes "a  ", one space per byte of the cut character.
    src += DecodesValidRune(bytes + src, length - src, &rune, &n) ? n : 1;
    bytes[dst++] = ' ';
  }
  return dst;
}

}  // namespace

// ---- representation ---------------------------------------------------------

void UnicodeText::Repr::reserve(int32_t n) {
  // A pointing text is always reallocated, even when large enough, since writing in place would
  // change the caller's buffer.
  if (capacity_ >= n && owned_) return;
  // Grows by half plus 20: from capacity 2, reserve(3) allocates 23 bytes.
  const int32_t new_capacity = std::max(capacity_ * 3 / 2 + 20, n);
  char* fresh = new char[new_capacity];
  if (size_ > 0) memcpy(fresh, data_, size_);
  if (owned_) delete[] data_;
  data_ = fresh;
  capacity_ = new_capacity;
  owned_ = true;
}

void UnicodeText::Repr::resize(int32_t n) {
  if (n <= 0) {
    clear();
    return;
  }
  if (!owned_ || capacity_ < n) reserve(n);
  if (n > size_) memset(data_ + size_, 0, n - size_);
  size_ = n;
  owned_ = true;
}

void UnicodeText::Repr::clear() {
  if (owned_) delete[] data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  owned_ = true;
}

void UnicodeText::Repr::copy(const char* buffer, int32_t n) {
  resize(n);
  if (n > 0) memcpy(data_, buffer, n);
}

void UnicodeText::Repr::point_to(const char* buffer, int32_t n) {
  if (owned_) delete[] data_;
  // The caller's buffer must outlive this text; const is cast away, but with owned_ false every
  // writer reallocates through reserve first.
  data_ = const_cast<char*>(buffer);
  size_ = n;
  capacity_ = n;
  owned_ = false;
}

void UnicodeText::Repr::append(const char* buffer, int32_t n) {
  if (n <= 0) return;
  reserve(size_ + n);
  memcpy(data_ + size_, buffer, n);
  size_ += n;
}

void UnicodeText::Repr::append(char byte) {
  reserve(size_ + 1);
  data_[size_++] = byte;
}

// ---- UnicodeText ------------------------------------------------------------

UnicodeText::UnicodeText(const UnicodeText& other) {
  repr_.copy(other.repr_.data_, other.repr_.size_);
}

UnicodeText& UnicodeText::operator=(const UnicodeText& other) {
  if (this != &other) repr_.copy(other.repr_.data_, other.repr_.size_);
  return *this;
}

// Takes other's pointer and ownership flag as they are and leaves other empty and owned, so its
// destructor frees nothing.
UnicodeText::UnicodeText(UnicodeText&& other) noexcept : repr_(other.repr_) {
  other.repr_.data_ = nullptr;
  other.repr_.size_ = other.repr_.capacity_ = 0;
  other.repr_.owned_ = true;
}

UnicodeText& UnicodeText::operator=(UnicodeText&& other) noexcept {
  if (this != &other) {
    repr_.clear();
    repr_.data_ = other.repr_.data_;
    repr_.size_ = other.repr_.size_;
    repr_.capacity_ = other.repr_.capacity_;
    repr_.owned_ = other.repr_.owned_;
    other.repr_.data_ = nullptr;
    other.repr_.size_ = other.repr_.capacity_ = 0;
    other.repr_.owned_ = true;
  }
  return *this;
}

UnicodeText::~UnicodeText() = default;

void UnicodeText::CopyAndRepair(const char* buffer, int32_t length) {
  repr_.copy(buffer, length);
  // Repair keeps or shrinks the length, never grows it, so the copy's storage suffices.
  repr_.size_ = ConvertToInterchangeValid(repr_.data_, repr_.size_);
}

UnicodeText& UnicodeText::CopyUTF8(const char* buffer, int32_t length) {
  if (length < 0) length = 0;
  repr_.copy(buffer, length);
  if (!UniLib::IsInterchangeValid(repr_.data_, repr_.size_)) {
    LOG(WARNING) << "UTF-8 buffer is not interchange-valid.";
    repr_.size_ = ConvertToInterchangeValid(repr_.data_, repr_.size_);
  }
  return *this;
}

UnicodeText& UnicodeText::PointToUTF8(const char* buffer, int32_t length) {
  if (length < 0) length = 0;
  // Valid input is shared without a copy; invalid input always ends up owned, which is why owned()
  // is true after a repair.
  if (UniLib::IsInterchangeValid(buffer, length)) {
    repr_.point_to(buffer, length);
  } else {
    LOG_EVERY_N_SEC(WARNING, 600) << "UTF-8 buffer is not interchange-valid.";
    CopyAndRepair(buffer, length);
  }
  return *this;
}

void UnicodeText::push_back(char32 cp) {
  // Printable ASCII skips the check and the encoder; other values go through
  // IsInterchangeValidCodepoint, so a tab is encoded but 0x0B and surrogates become one space.
  if (cp >= 0x20 && cp <= 0x7E) {
    repr_.append(static_cast<char>(cp));
  } else if (UniLib::IsInterchangeValidCodepoint(cp)) {
    char bytes[4];
    repr_.append(bytes, EncodeRune(bytes, &cp));
  } else {
    LOG(WARNING) << "Not an interchange-valid Unicode code point: 0x"
                 << absl::StrFormat("%x", static_cast<uint32_t>(cp));
    repr_.append(' ');
  }
}

int32_t UnicodeText::size() const {
  int32_t n = 0;
  for (int32_t i = 0; i < repr_.size_; ++i) {
    // Counts lead bytes; right only because the content is interchange-valid.
    if (!IsTrail(repr_.data_[i])) ++n;
  }
  return n;
}

std::string UnicodeText::UTF8Substring(const const_iterator& first,
                                       const const_iterator& last) {
  CHECK(first <= last) << " Incompatible iterators";
  return std::string(first.it_, last.it_ - first.it_);
}

// ---- iterator ---------------------------------------------------------------

char32 UnicodeText::const_iterator::operator*() const {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(it_);
  const uint8_t lead = p[0];
  // Decodes by lead byte with no checks; the content invariant guarantees that the trail bytes
  // exist.
  if (lead < 0x80) return lead;
  if (lead <= 0xDF) return ((lead & 0x1F) << 6) | (p[1] & 0x3F);
  if (lead <= 0xEF) return ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  return ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
         (p[3] & 0x3F);
}

UnicodeText::const_iterator& UnicodeText::const_iterator::operator++() {
  it_ = EncodingUtils::NextUTF8Char(it_);
  return *this;
}

UnicodeText::const_iterator& UnicodeText::const_iterator::operator--() {
  // Steps back over continuation bytes to the previous lead; must not be called at begin().
  do {
    --it_;
  } while (IsTrail(*it_));
  return *this;
}

// ---- constructors from UTF-8 ------------------------------------------------

UnicodeText UTF8ToUnicodeText(const char* buffer, int32_t length, bool do_copy) {
  UnicodeText t;
  if (do_copy) {
    t.CopyUTF8(buffer, length);
  } else {
    t.PointToUTF8(buffer, length);
  }
  return t;
}

UnicodeText UTF8ToUnicodeText(const std::string& text, bool do_copy) {
  return UTF8ToUnicodeText(text.data(), static_cast<int32_t>(text.size()), do_copy);
}

UnicodeText UTF8ToUnicodeText(const std::string& text) {
  return UTF8ToUnicodeText(text, true);
}
