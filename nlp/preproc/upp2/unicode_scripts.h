// Script lookup of the universal preprocessor and the decisions built on it.
//
// GetUnicodeScript(cp): the script override table first, then ASCII letters
// (Latin) and other ASCII (Common), then a 4096-entry table of scripts per
// group of 16 code points below U+10000, and ICU for groups resolved per
// code point and for code points above U+FFFF.
//
// GuessLanguageFromScripts(text): Chinese (16) when the first Bopomofo,
// Hiragana or Katakana letter of the text is Bopomofo, Japanese (8) when it
// is kana, UNKNOWN_LANGUAGE (26) without any. Ill-formed bytes read as
// U+FFFD.
//
// IsSameScript(a, b): kana and Bopomofo count as Han, Greek and Cyrillic as
// Latin; Common goes with everything except the scripts written without
// blanks between words (Thai, Lao, Tibetan, Myanmar, Hangul, Khmer, Han).
//
// All are safe on any thread; the override map is built on first use.
#ifndef NLP_PREPROC_UPP2_UNICODE_SCRIPTS_H_
#define NLP_PREPROC_UPP2_UNICODE_SCRIPTS_H_

#include "absl/strings/string_view.h"
#include "util/utf8/internal/char32.h"
#include "util/utf8/proptables/script_enum.h"

namespace nlp {
namespace universal_preprocessor {

UnicodeScript GetUnicodeScript(char32 cp);
int GuessLanguageFromScripts(absl::string_view text);
// The script a run is compared by: kana and Bopomofo fold to Han, Greek and
// Cyrillic to Latin, every other script to itself.
UnicodeScript FoldScript(UnicodeScript s);

bool IsSameScript(UnicodeScript a, UnicodeScript b);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNICODE_SCRIPTS_H_
