// Folds one character of punctuation, or a symbol that looks like one, to
// the plain ASCII character it stands for (full-width, small and vertical
// presentation forms, typographic quotes, primes, dashes, box-drawing pieces,
// arrows). Byte-order marks fold to the empty string.
//
//   MapPunctuation(s)  the folded form of s when s is exactly one mapped
//                      character (or one of the two UTF-16 byte-order byte
//                      pairs), else s itself. The result views either the
//                      process-wide table (valid for the life of the process)
//                      or the caller's bytes (valid as long as they are).
//
// The table is built on the first call under a once guard and only read
// afterwards, so any thread may call at any time.
#ifndef NEWS_REPOSITORY_PUNCTUATION_MAPPER_PUNCTUATION_MAPPER_H_
#define NEWS_REPOSITORY_PUNCTUATION_MAPPER_PUNCTUATION_MAPPER_H_

#include "absl/strings/string_view.h"

absl::string_view MapPunctuation(absl::string_view s);

#endif  // NEWS_REPOSITORY_PUNCTUATION_MAPPER_PUNCTUATION_MAPPER_H_
