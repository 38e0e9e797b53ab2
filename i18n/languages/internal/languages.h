// Names and codes of the languages of i18n/languages/language_enum.h.
//
//   LanguageName(l)   the stored name ("ENGLISH", "Japanese", "ChineseT");
//                     "invalid_language" for l outside 0..182.
//   LanguageCode(l)   the first present of ISO 639-1, ISO 639-2 and the
//                     other code ("en", "chr", "zh-TW");
//                     " invalid_language_code" for l outside 0..182.
//   LanguageFromName  names and the aliases HATIAN_CREOLE, QUECHAU,
//                     UNKNOWN_LANGUAGE and CHINESE_T, ignoring ASCII case.
//   LanguageFromCode  every code column plus "lif", "mul" and "und",
//                     ignoring ASCII case and reading '_' as '-'; queries
//                     longer than 8 bytes (or holding a NUL byte) fail.
//   LanguageFromCodeOrName  codes first, then names.
// Every lookup writes *out: the language on success, UNKNOWN_LANGUAGE (26)
// on failure. The lookup maps are built on first use under a once guard;
// lookups allocate nothing and are safe on any thread.
//
// nlp/morva/nlp/languages.h is the phrase-based toolkit's own table over the
// same rows. It differs: an id outside 0..182 is a fatal check there (here
// "invalid_language"), it knows no name aliases but "chinese_t", reads the
// other code only for rows without ISO codes, never reads '_' as '-' and
// knows no "lif", "mul" or "und". Use this table, except in the toolkit's
// code and the components whose options name languages the toolkit's way
// (nlp/preproc).
#ifndef I18N_LANGUAGES_INTERNAL_LANGUAGES_H_
#define I18N_LANGUAGES_INTERNAL_LANGUAGES_H_

#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"

namespace i18n {
namespace languages {

const char* LanguageName(Language l);
const char* LanguageCode(Language l);

bool LanguageFromName(absl::string_view name, Language* out);
bool LanguageFromCode(absl::string_view code, Language* out);
bool LanguageFromCodeOrName(absl::string_view s, Language* out);

}  // namespace languages
}  // namespace i18n

#endif  // I18N_LANGUAGES_INTERNAL_LANGUAGES_H_
