#include "i18n/utf8/unicodeset.h"

#include <vector>

#include "base/logging.h"
#include "i18n/icu/errorcode.h"
#include "unicode/stringpiece.h"
#include "unicode/unistr.h"
#include "util/utf8/proptables/utf8_tables.h"

namespace i18n_utils {
namespace {

// Enumerates the members of a UTF-8 lookup table in code point order and
// adds them to a set as ranges. Rows already seen to hold no member are
// skipped as a whole.
class TableEnumerator {
 public:
  TableEnumerator(const UTF8StateTable& table, icu::UnicodeSet* set)
      : table_(table),
        entries_(table.entries + table.initial_state),
        empty_rows_(256, false),  // rows are named by 8-bit entries
        set_(set) {}

  void Run() {
    for (uint32_t b = 0; b < 0x80; ++b) {
      if (entries_[b] != 0) Add(b);
    }
    for (uint32_t lead = 0xC2; lead <= 0xF4; ++lead) {
      const uint32_t row = entries_[lead];
      if (lead <= 0xDF) {
        Visit(row, (lead & 0x1F), 1, 0x80, 0xBF);
      } else if (lead <= 0xEF) {
        Visit(row, (lead & 0x0F), 2, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF);
      } else {
        Visit(row, (lead & 0x07), 3, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF);
      }
    }
    Flush();
  }

 private:
  // Row `row` reads the next continuation byte (second bytes in lo..hi) of a
  // character whose bits so far are prefix, with `remaining` bytes left.
  // Returns whether any member was found.
  bool Visit(uint32_t row, uint32_t prefix, int remaining, uint32_t lo, uint32_t hi) {
    if (empty_rows_[row]) return false;
    const uint32_t base = row << table_.row_shift;
    bool any = false;
    for (uint32_t b = lo; b <= hi; ++b) {
      CHECK_LT(base + b, table_.table_bytes);
      const uint32_t e = entries_[base + b];
      const uint32_t cp = (prefix << 6) | (b & 0x3F);
      if (remaining == 1) {
        if (e != 0) {
          Add(cp);
          any = true;
        }
      } else if (Visit(e, cp, remaining - 1, 0x80, 0xBF)) {
        any = true;
      }
    }
    // Only a row read over all continuation bytes stands for its whole block.
    if (!any && lo == 0x80 && hi == 0xBF) empty_rows_[row] = true;
    return any;
  }

  void Add(uint32_t cp) {
    if (have_range_ && cp == hi_ + 1) {
      hi_ = cp;
      return;
    }
    Flush();
    lo_ = hi_ = cp;
    have_range_ = true;
  }

  void Flush() {
    if (!have_range_) return;
    if (lo_ == hi_) {
      set_->add(static_cast<UChar32>(lo_));
    } else {
      set_->add(static_cast<UChar32>(lo_), static_cast<UChar32>(hi_));
    }
    have_range_ = false;
  }

  const UTF8StateTable& table_;
  const uint8_t* entries_;
  std::vector<bool> empty_rows_;
  icu::UnicodeSet* set_;
  bool have_range_ = false;
  uint32_t lo_ = 0, hi_ = 0;
};

}  // namespace

UnicodeSet::UnicodeSet(const char* pattern, int32_t length) {
  const icu::UnicodeString upattern =
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern, length > 0 ? length : 0));
  kelpicu::ErrorCode error;
  set_.applyPattern(upattern, error);
  error.ThrowIfOutOfMemory();
  if (error.isFailure()) set_.clear();
  set_.freeze();
}

UnicodeSet::UnicodeSet(const icu::UnicodeSet& other) : set_(other) {
  set_.freeze();
}

UnicodeSet::UnicodeSet(const UTF8StateTable& table) {
  TableEnumerator(table, &set_).Run();
  set_.freeze();
}

bool UnicodeSet::Contains(char32 cp) const { return set_.contains(cp); }

// ICU reads a negative length as "up to a NUL byte"; here it is an empty
// text, so that no span reads past what the caller gave.
int32_t UnicodeSet::Span(const char* s, int32_t len) const {
  if (len <= 0) return 0;
  return set_.spanUTF8(s, len, USET_SPAN_SIMPLE);
}

int32_t UnicodeSet::SpanBack(const char* s, int32_t len) const {
  if (len <= 0) return 0;
  return len - set_.spanBackUTF8(s, len, USET_SPAN_SIMPLE);
}

int32_t UnicodeSet::SpanNot(const char* s, int32_t len) const {
  if (len <= 0) return 0;
  return set_.spanUTF8(s, len, USET_SPAN_NOT_CONTAINED);
}

ThaiLetterUnicodeSetClass::ThaiLetterUnicodeSetClass()
    : UnicodeSet(kThaiLetterPropertyTable) {}

const ThaiLetterUnicodeSetClass* ThaiLetterUnicodeSetClass::Get() {
  static const ThaiLetterUnicodeSetClass* const instance = new ThaiLetterUnicodeSetClass();
  return instance;
}

const UnicodeSet* ThaiLetterSet() { return ThaiLetterUnicodeSetClass::Get(); }

}  // namespace i18n_utils
