// Character classes and punctuation maps of the post-processors.
//
// Each Is*Token test is true exactly when the text is one UTF-8 character
// (the first character, decoded from at most `length` bytes, spans the
// whole text; a malformed byte decodes as U+FFFD) and that code point is in
// the class. The sets and maps are built once on first use (thread-safe)
// and only read afterwards. Map keys and values are UTF-8; the maps are
// looked up with whole tokens.
#ifndef NLP_POSTPROC_LEGACY_POSTPROCESSING_CHARS_H_
#define NLP_POSTPROC_LEGACY_POSTPROCESSING_CHARS_H_

#include <cstdint>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "util/utf8/internal/char32.h"

namespace nlp {
namespace legacy_postproc {

// Built on first use and kept for the process. The map views compiled-in
// strings; both take all their memory when they are constructed, so a
// failed allocation leaves no half-built table (presized_hash_table.h).
using CodepointSet = absl::flat_hash_set<char32>;
using PunctuationMap = absl::flat_hash_map<absl::string_view, absl::string_view>;

const CodepointSet& PunctuationChars();
const CodepointSet& DigitChars();
const CodepointSet& OpeningQuoteChars();
const CodepointSet& ClosingQuoteChars();
const CodepointSet& SentenceFinalChars();
const CodepointSet& OpeningBracketChars();
const CodepointSet& ClosingBracketChars();
const CodepointSet& OpeningQuoteOrBracketChars();
const CodepointSet& ClosingQuoteOrBracketChars();
const CodepointSet& OpeningPunctuationChars();
const CodepointSet& ClosingPunctuationChars();

// The code point of a one-character text, or false when the text is empty
// or longer than its first character.
bool DecodeSingleCharacter(const char* text, int length, char32* codepoint);

bool IsPunctuationToken(const char* text, int length);
bool IsDigitToken(const char* text, int length);
bool IsOpeningQuoteToken(const char* text, int length);
bool IsClosingQuoteToken(const char* text, int length);
bool IsSentenceFinalToken(const char* text, int length);
bool IsOpeningBracketToken(const char* text, int length);
bool IsClosingBracketToken(const char* text, int length);
bool IsOpeningQuoteOrBracketToken(const char* text, int length);
bool IsClosingQuoteOrBracketToken(const char* text, int length);
bool IsOpeningPunctuationToken(const char* text, int length);
bool IsClosingPunctuationToken(const char* text, int length);

// Exactly one character, U+00A1 or U+00BF.
bool IsInvertedMarkToken(const char* text, int length);
// Non-empty and every character passes IsDigitToken.
bool IsNumberToken(const char* text, int length);
// The first character of a NUL-terminated text is Georgian (U+10A0..U+10FF,
// U+2D00..U+2D2F); false for null or empty.
bool IsGeorgianLetter(const char* text);
// After skipping leading ASCII white space and punctuation, the text begins
// with a lower-case letter that is not Georgian.
bool StartsWithLowercase(const char* text, int length);

// string_view conveniences of the tests above.
inline bool IsPunctuationToken(absl::string_view s) {
  return IsPunctuationToken(s.data(), static_cast<int>(s.size()));
}
inline bool IsNumberToken(absl::string_view s) {
  return IsNumberToken(s.data(), static_cast<int>(s.size()));
}

const PunctuationMap& ChinesePunctuationMap();
const PunctuationMap& JapanesePunctuationMap();
const PunctuationMap& BurmesePunctuationMap();
const PunctuationMap& KhmerPunctuationMap();
const PunctuationMap& DandaPunctuationMap();

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_POSTPROCESSING_CHARS_H_
