/*
 * Implements the property classes: the base class answers each query by decoding with ICU's UTF-8
 * macros and calling Contains, while UTF8StateTableProperty walks generated byte tables, scans
 * spans with GenericScan, and falls back to the decoding versions when it has no span-not table.
 * Each Get builds its instance on the first call.
 */
#include "i18n/utf8/unicodeprop.h"

#include "unicode/utf8.h"
#include "util/utf8/internal/encodingutils.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/proptables/utf8_tables.h"

namespace {

// Bytes of the character at p by its lead byte (a continuation byte or NUL
// counts as 1).
inline int32_t LeadLength(const char* p) {
  return static_cast<int32_t>(EncodingUtils::NextUTF8Char(p) - p);
}

// The code point at s[i] by ICU's rules (U+FFFD for an ill-formed or
// truncated sequence); advances i past it.
inline char32 NextChar(const char* s, int32_t* i, int32_t len) {
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(s), *i, len, c);
  return c < 0 ? 0xFFFD : c;
}

// Bytes of the well-formed character at p within n bytes, or 0.
int32_t WellFormedLength(const char* p, int32_t n) {
  // U8_NEXT reads a byte before checking bounds, so an empty range is answered first.
  if (n <= 0) return 0;
  int32_t length = 0;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(p), length, n, c);
  return c < 0 ? 0 : length;
}

}  // namespace

// The walk starts in the initial row: each byte indexes the current row, and a nonzero entry
// shifted by row_shift gives the offset of the next row. Input is checked for well-formedness
// first, so only complete, valid characters reach the table. For C3 A9: e = entries[0xC3], then e
// = entries[(e << shift) + 0xA9]; a nonzero result means member.
bool UTF8PropertyTableLookup(const UTF8StateTable* table, const char* p, int32_t n) {
  const int32_t len = WellFormedLength(p, n);
  if (len == 0) return false;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(p);
  const uint8_t* entries = table->entries + table->initial_state;
  const uint32_t shift = table->row_shift;
  uint32_t e = entries[s[0]];
  for (int32_t k = 1; k < len; ++k) e = entries[(e << shift) + s[k]];
  return e != 0;
}

// ---- UnicodeProperty defaults -----------------------------------------------

UnicodeProperty::~UnicodeProperty() = default;

UnicodeProperty::const_iterator UnicodeProperty::IteratorAt(const char* p) {
  return UnicodeText::const_iterator(p);
}

bool UnicodeProperty::ContainsCharAt(const_iterator it) const { return Contains(*it); }

bool UnicodeProperty::ContainsCharAt(const_reverse_iterator rit) const {
  // A reverse iterator's base is one past its element, so the step back reaches the character
  // before.
  const_iterator it = rit.base();
  --it;
  return ContainsCharAt(it);
}

bool UnicodeProperty::ContainsUTF8Char(const char* p, int32_t n) const {
  if (n <= 0) return false;
  int32_t i = 0;
  // Ill-formed bytes decode as U+FFFD, and that code point is what gets tested.
  return Contains(NextChar(p, &i, n));
}

bool UnicodeProperty::ContainsUTF8Char(const char* p) const {
  return ContainsUTF8Char(p, LeadLength(p));
}

UnicodeProperty::const_iterator UnicodeProperty::Span(const_iterator first,
                                                      const_iterator last) const {
  while (first < last && Contains(*first)) ++first;
  return first;
}

// Decodes one character at a time and returns the byte offset of the first member; next advances
// on a copy so that i stays at that character's start. For "ab c" with white space the result is
// 2. A negative len gives 0.
int32_t UnicodeProperty::SpanNot(const char* s, int32_t len) const {
  int32_t i = 0;
  while (i < len) {
    int32_t next = i;
    if (Contains(NextChar(s, &next, len))) return i;
    i = next;
  }
  return len > 0 ? len : 0;
}

UnicodeProperty::const_iterator UnicodeProperty::SpanNot(const_iterator first,
                                                         const_iterator last) const {
  while (first < last && !Contains(*first)) ++first;
  return first;
}

// ---- UTF8StateTableProperty -------------------------------------------------

UTF8StateTableProperty::UTF8StateTableProperty(const UTF8StateTable* property_table,
                                               const UTF8StateTable* span_table,
                                               const UTF8StateTable* span_not_table)
    : property_table_(property_table),
      span_table_(span_table),
      span_not_table_(span_not_table) {}

// The code point is encoded back to UTF-8 so that one lookup table serves both code points and
// bytes.
bool UTF8StateTableProperty::Contains(char32 cp) const {
  char bytes[4];
  const int32_t n = EncodeRune(bytes, &cp);
  return UTF8PropertyTableLookup(property_table_, bytes, n);
}

bool UTF8StateTableProperty::ContainsCharAt(const_iterator it) const {
  return ContainsUTF8Char(it.utf8_data());
}

bool UTF8StateTableProperty::ContainsUTF8Char(const char* p, int32_t n) const {
  if (n <= 0) return false;  // p may point past the end of its text
  // The lead byte's announced length, but never more than n bytes.
  const int32_t len = LeadLength(p);
  return len <= n && UTF8PropertyTableLookup(property_table_, p, len);
}

int32_t UTF8StateTableProperty::Span(const char* s, int32_t len) const {
  int32_t consumed = 0;
  GenericScan(span_table_, s, len, &consumed);
  return consumed;
}

UnicodeProperty::const_iterator UTF8StateTableProperty::Span(const_iterator first,
                                                             const_iterator last) const {
  const char* p = first.utf8_data();
  // The iterator range becomes a byte count, and the byte result becomes an iterator again.
  return IteratorAt(p + Span(p, static_cast<int32_t>(last.utf8_data() - p)));
}

// Steps back one character at a time from the end, with a fast path for ASCII. U8_PREV moves prev
// back over a whole sequence, and an ill-formed one is tested as U+FFFD. For "a  " with white
// space it stops at a, giving 2.
int32_t UTF8StateTableProperty::SpanBack(const char* s, int32_t len) const {
  int32_t i = len;
  while (i > 0) {
    int32_t prev = i;
    UChar32 c = static_cast<uint8_t>(s[prev - 1]);
    if (c < 0x80) {
      --prev;
    } else {
      U8_PREV(reinterpret_cast<const uint8_t*>(s), 0, prev, c);
      if (c < 0) c = 0xFFFD;
    }
    if (!Contains(c)) break;
    i = prev;
  }
  return len - i;
}

int32_t UTF8StateTableProperty::SpanNot(const char* s, int32_t len) const {
  // Without a span-not table, the decoding base version runs instead.
  if (span_not_table_ == nullptr) return UnicodeProperty::SpanNot(s, len);
  int32_t consumed = 0;
  GenericScan(span_not_table_, s, len, &consumed);
  return consumed;
}

UnicodeProperty::const_iterator UTF8StateTableProperty::SpanNot(
    const_iterator first, const_iterator last) const {
  if (span_not_table_ == nullptr) return UnicodeProperty::SpanNot(first, last);
  const char* p = first.utf8_data();
  return IteratorAt(p + SpanNot(p, static_cast<int32_t>(last.utf8_data() - p)));
}

// ---- instances ----------------------------------------------------------------

UpperProperty::UpperProperty()
    : UTF8StateTableProperty(&kUpperPropertyTable, &kUpperSpanTable, nullptr) {}
// A function-local static is initialized once, even when first calls race, by C++ rules.
const UpperProperty* UpperProperty::Get() {
  static const UpperProperty* const instance = new UpperProperty();
  return instance;
}

LowerProperty::LowerProperty()
    : UTF8StateTableProperty(&kLowerPropertyTable, &kLowerSpanTable, nullptr) {}
const LowerProperty* LowerProperty::Get() {
  static const LowerProperty* const instance = new LowerProperty();
  return instance;
}

TitleProperty::TitleProperty()
    : UTF8StateTableProperty(&kTitlePropertyTable, &kTitleSpanTable, nullptr) {}
const TitleProperty* TitleProperty::Get() {
  static const TitleProperty* const instance = new TitleProperty();
  return instance;
}

// Only this instance has a span-not table, so only its SpanNot runs a table scan.
WhitespaceProperty::WhitespaceProperty()
    : UTF8StateTableProperty(&kWhitespacePropertyTable, &kWhitespaceSpanTable,
                             &kWhitespaceSpanNotTable) {}
const WhitespaceProperty* WhitespaceProperty::Get() {
  static const WhitespaceProperty* const instance = new WhitespaceProperty();
  return instance;
}
