// UnicodeProperty: a set of code points tested on code points, on UTF-8 bytes
// and on UnicodeText iterators, and spanned over UTF-8 text (runs of members
// and of non-members, in bytes). Ill-formed UTF-8 is never a member: the
// default decoders read it as U+FFFD and the state-table scans stop at it.
//
// UTF8StateTableProperty answers from compiled state tables: a lookup table
// for one character, a scanner accepting exactly the members and optionally
// one accepting exactly the non-members. Its four process-wide instances
// (Unicode 12.1): UpperProperty (Lu), LowerProperty (Ll), TitleProperty (Lt)
// and WhitespaceProperty (White_Space), each made on first use and never
// freed; all operations are read-only and thread-safe.
#ifndef I18N_UTF8_UNICODEPROP_H_
#define I18N_UTF8_UNICODEPROP_H_

#include <cstdint>
#include <iterator>

#include "util/utf8/internal/char32.h"
#include "util/utf8/internal/unicodetext.h"
#include "util/utf8/internal/utf8statetable.h"

class UnicodeProperty {
 public:
  using const_iterator = UnicodeText::const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  virtual ~UnicodeProperty();

  virtual bool Contains(char32 cp) const = 0;
  // The character at it.
  virtual bool ContainsCharAt(const_iterator it) const;
  // The character before rit's base position.
  virtual bool ContainsCharAt(const_reverse_iterator rit) const;
  // The character of at most n bytes at p (false for n = 0).
  virtual bool ContainsUTF8Char(const char* p, int32_t n) const;
  // As above with n = the length announced by p's lead byte.
  virtual bool ContainsUTF8Char(const char* p) const;
  // Bytes of the leading run of members.
  virtual int32_t Span(const char* s, int32_t len) const = 0;
  virtual const_iterator Span(const_iterator first, const_iterator last) const;
  // Bytes of the trailing run of members.
  virtual int32_t SpanBack(const char* s, int32_t len) const = 0;
  // Bytes of the leading run of non-members (ill-formed bytes count as
  // non-members here).
  virtual int32_t SpanNot(const char* s, int32_t len) const;
  virtual const_iterator SpanNot(const_iterator first, const_iterator last) const;

 protected:
  static const_iterator IteratorAt(const char* p);
};

class UTF8StateTableProperty : public UnicodeProperty {
 public:
  // span_not_table may be null; the tables must outlive the property.
  UTF8StateTableProperty(const UTF8StateTable* property_table,
                         const UTF8StateTable* span_table,
                         const UTF8StateTable* span_not_table);

  bool Contains(char32 cp) const override;
  bool ContainsCharAt(const_iterator it) const override;
  using UnicodeProperty::ContainsCharAt;
  bool ContainsUTF8Char(const char* p, int32_t n) const override;
  using UnicodeProperty::ContainsUTF8Char;
  int32_t Span(const char* s, int32_t len) const override;
  const_iterator Span(const_iterator first, const_iterator last) const override;
  int32_t SpanBack(const char* s, int32_t len) const override;
  int32_t SpanNot(const char* s, int32_t len) const override;
  const_iterator SpanNot(const_iterator first, const_iterator last) const override;

  const UTF8StateTable* property_table() const { return property_table_; }

 private:
  const UTF8StateTable* property_table_;
  const UTF8StateTable* span_table_;
  const UTF8StateTable* span_not_table_;
};

// Membership of the character of at most n bytes at p in a lookup table made
// by the table generator; false for ill-formed or truncated input.
bool UTF8PropertyTableLookup(const UTF8StateTable* table, const char* p, int32_t n);

class UpperProperty : public UTF8StateTableProperty {
 public:
  static const UpperProperty* Get();

 private:
  UpperProperty();
};

class LowerProperty : public UTF8StateTableProperty {
 public:
  static const LowerProperty* Get();

 private:
  LowerProperty();
};

class TitleProperty : public UTF8StateTableProperty {
 public:
  static const TitleProperty* Get();

 private:
  TitleProperty();
};

class WhitespaceProperty : public UTF8StateTableProperty {
 public:
  static const WhitespaceProperty* Get();

 private:
  WhitespaceProperty();
};

#endif  // I18N_UTF8_UNICODEPROP_H_
