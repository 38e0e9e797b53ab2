// i18n_utils::UnicodeSet: a UnicodeProperty backed by a frozen icu::UnicodeSet,
// made from an ICU set pattern in UTF-8 (for example "[:Lao:]"; a pattern
// ICU rejects gives an empty set and one ERROR line naming the ICU error),
// from another ICU set, or from the code points a UTF-8 property lookup
// table marks. Immutable after construction; safe for concurrent reads.
//
// ThaiLetterSet(): the process-wide set of Thai letters (U+0E01..U+0E3A,
// U+0E40..U+0E4E), built from the compiled Thai letter table on first use
// (thread-safe) and never destroyed.
#ifndef I18N_UTF8_UNICODESET_H_
#define I18N_UTF8_UNICODESET_H_

#include <cstdint>

#include "i18n/utf8/unicodeprop.h"
#include "unicode/uniset.h"

namespace i18n_utils {

class UnicodeSet : public UnicodeProperty {
 public:
  UnicodeSet(const char* pattern, int32_t length);
  explicit UnicodeSet(const icu::UnicodeSet& other);
  // The set of code points the lookup table marks (entries of 8 bits).
  explicit UnicodeSet(const UTF8StateTable& table);

  bool Contains(char32 cp) const override;
  int32_t Span(const char* s, int32_t len) const override;
  using UnicodeProperty::Span;
  int32_t SpanBack(const char* s, int32_t len) const override;
  int32_t SpanNot(const char* s, int32_t len) const override;
  using UnicodeProperty::SpanNot;

  const icu::UnicodeSet& set() const { return set_; }

 private:
  icu::UnicodeSet set_;
};

// The Thai letter set; its one instance is ThaiLetterSet().
class ThaiLetterUnicodeSetClass : public UnicodeSet {
 public:
  static const ThaiLetterUnicodeSetClass* Get();

 private:
  ThaiLetterUnicodeSetClass();
};

const UnicodeSet* ThaiLetterSet();

}  // namespace i18n_utils

#endif  // I18N_UTF8_UNICODESET_H_
