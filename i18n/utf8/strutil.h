// ByUTF8CharLength: a delimiter for absl::StrSplit that cuts a text into
// pieces of `length` UTF-8 characters (the last piece may be shorter). A
// malformed sequence counts as its maximal well-formed prefix, as in ICU's
// UTF-8 macros. A length of 0 or less is fatal.
#ifndef I18N_UTF8_STRUTIL_H_
#define I18N_UTF8_STRUTIL_H_

#include <cstddef>
#include <cstdint>

#include "absl/strings/string_view.h"

class ByUTF8CharLength {
 public:
  explicit ByUTF8CharLength(int32_t length);
  // An empty view where the piece starting at pos ends; an empty view at the
  // end of text when fewer than `length` bytes remain.
  absl::string_view Find(absl::string_view text, size_t pos) const;

 private:
  int32_t length_;
};

#endif  // I18N_UTF8_STRUTIL_H_
