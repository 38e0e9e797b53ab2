/*
 * Turns a component's option text into a language. A key other than "language" or an unparsable
 * name is fatal. Each "language" entry overwrites the result, so the last one wins. With no entry,
 * the language passed in is returned unchanged.
 */
#include "nlp/postproc/legacy/language_postproc_component.h"

#include "i18n/languages/internal/languages.h"
#include "nlp/components/component_utilities.h"

namespace nlp {

int ParsePostprocLanguageOption(const std::string& options, int language) {
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  for (const auto& [key, value] : pairs) {
    if (key != "language") LOG(FATAL) << "Unknown option \"" << key << "\"";
    i18n::languages::Language parsed;
    if (!i18n::languages::LanguageFromName(value, &parsed)) {
      ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
              .AppendCheckFailure("LanguageFromName(value, &language_)")
          << "Could not parse language '" << value << "'";
    }
    language = parsed;
  }
  return language;
}

}  // namespace nlp
