// The phrase-based toolkit's language table: the same 183 languages, ids,
// names and codes as i18n/languages/internal/language_table.h, with its own
// lookups.
//
//   LanguageName(l), LanguageCode(l)
//       Entry l's name; its code, else code3, else other. Fatal check
//       "l < kNumEntries" for l outside 0..182.
//   LanguageFromName / LanguageFromCode / LanguageFromCodeOrName
//       Lowercase (ASCII) the query and look it up. Names: every entry's name
//       plus "chinese_t". Codes: code and code3, and other only for entries
//       that have neither. '_' is not read as '-'. Every lookup writes *out:
//       the language, or UNKNOWN_LANGUAGE (26) on failure.
// The entries and both maps are built at load time and only read after
// that, so every operation is safe on any thread.
//
// Use it only in the phrase-based toolkit and in components whose options
// name languages the toolkit's way (nlp/preproc); everything else uses
// i18n/languages/internal/languages.h, which answers ids outside the table
// with "invalid_language" instead of a fatal check, knows more aliases and
// codes, and reads '_' as '-' in codes.
#ifndef NLP_MORVA_NLP_LANGUAGES_H_
#define NLP_MORVA_NLP_LANGUAGES_H_

#include <string>

#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"

namespace morva_nlp {

using Language = i18n::languages::Language;

class Languages {
 public:
  static constexpr int kNumEntries = 183;

  static const std::string& LanguageName(const Language& l);
  static const std::string& LanguageCode(const Language& l);

  static bool LanguageFromName(absl::string_view name, Language* out);
  static bool LanguageFromCode(absl::string_view code, Language* out);
  static bool LanguageFromCodeOrName(absl::string_view s, Language* out);
};

}  // namespace morva_nlp

#endif  // NLP_MORVA_NLP_LANGUAGES_H_
