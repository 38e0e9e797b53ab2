/*
 * Checks a written dictionary by loading it through the translation API's Translator, using a spec
 * built from a BuiltDictionary, and then translating the dictionary's own phrase. If either step
 * fails, *error gets the text that LoggedErrorReason reports, or a fallback text when it reports
 * nothing. A load failure also names the code and its meaning.
 */
#include "tools/dict_builder/built_dictionary_check.h"

#include "absl/strings/str_cat.h"
#include "base/log_escape.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/load_result.h"
#include "tools/dict_builder/logged_error_reason.h"

namespace translating::dict_builder {
namespace {

namespace md = native_app::mergeddict;

// Turns a load code into words for the message. Any code not listed, including unknown ones, gets
// a generic meaning.
const char* LoadCodeMeaning(int code) {
  switch (code) {
    case md::kLoadMissingFile:
      return "a file is missing or unreadable";
    case md::kLoadBadDictionary:
      return "a file is not a usable dictionary";
    case md::kLoadCacheWriteFailed:
      return "a cache file cannot be written";
    case md::kLoadCacheRemoveFailed:
      return "a cache file cannot be deleted";
    default:
      return "the load failed";
  }
}

}  // namespace

bool LoadAndTranslate(const BuiltDictionary& dict, std::string* error) {
  offline::service::DictSpec spec;
  spec.set_source_language(dict.source);
  spec.set_target_language(dict.target);
  spec.set_version(offline::service::kDictionaryVersion);
  spec.set_dictionary_dir(dict.dir);
  spec.set_cache_dir(dict.cache_dir);
  spec.set_enable_nmt(dict.neural);
  // Created before the load, so that it spans both the load and the translation whose reasons the
  // messages below quote.
  LoggedErrorReason reason;
  offline::service::Translator translator;
  const int code = translator.Load(spec);
  if (code != md::kLoadOk) {
    *error = absl::StrCat("the written dictionary does not load (load error ", code, ", ",
                          LoadCodeMeaning(code), "): ", reason.Reason("no reason was logged"));
    return false;
  }
  offline::service::TranslateRequest request;
  request.set_text(dict.phrase);
  const offline::service::TranslateResponse response = translator.Translate(request);
  // A TRANSLATED status with an empty text still fails, because the check requires a non-empty
  // translation.
  if (response.status() != offline::service::TRANSLATED || response.translation().empty()) {
    *error = absl::StrCat("the written dictionary loads but does not translate \"",
                          base::EscapeForLog(dict.phrase), "\", a phrase of its table: ",
                          reason.Reason("no reason was logged"));
    return false;
  }
  return true;
}

}  // namespace translating::dict_builder
