// The real engines behind the dictionary state's factories: the phrase
// decoder front (options parsed with its own value checks, built only when
// the options hold the text mode) and the batch neural decoder (built only
// after its model, and its source word pieces when given, have been
// validated). Linking module
// translating_dictionary_engines registers them process-wide.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ENGINE_ADAPTERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ENGINE_ADAPTERS_H_

#include "translating/native_app/dictionary/translation_engines.h"

namespace translating::native_app::mergeddict {

TranslationEngines RealTranslationEngines();

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ENGINE_ADAPTERS_H_
