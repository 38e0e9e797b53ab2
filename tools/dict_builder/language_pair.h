// The language codes of a build, checked as the library will check them at
// load: each a well-formed language tag (IsWellFormedLanguageCode, as the
// codes become parts of file names) that the language table knows, the two
// of different languages, and neither Chinese: a Chinese dictionary must
// carry a script conversion segment (simplified/traditional character
// tables) and the builder has no conversion data to write one.
#ifndef TOOLS_DICT_BUILDER_LANGUAGE_PAIR_H_
#define TOOLS_DICT_BUILDER_LANGUAGE_PAIR_H_

#include <string>

#include "i18n/languages/language_enum.h"

namespace translating::dict_builder {

struct LanguagePair {
  // The codes the files are named with and the load will look for: as given,
  // after the library's NormalizeLanguageCode ("sr-Cyrl" is "sr").
  std::string source, target;
  i18n::languages::Language source_lang = i18n::languages::UNKNOWN_LANGUAGE;
  i18n::languages::Language target_lang = i18n::languages::UNKNOWN_LANGUAGE;
};

// False with a message naming the option ("--source=pt_BR ...") and what
// to change.
bool CheckLanguagePair(const std::string& source, const std::string& target, LanguagePair* pair,
                       std::string* error);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_LANGUAGE_PAIR_H_
