/*
 * Chooses a post-processing component type for each language id and runs that language's component
 * over a PreprocText. ComponentTypeFor reads a lazily built id-to-type table. The singleton's
 * constructor uses that table to ask the component factory for one component per language.
 * Postprocess loads the translation into the text and hands off to PostprocessTokens, which
 * fetches the component from the factory by language. Because components are created only in the
 * constructor, GetInstance must run before the factory can find them by language.
 */
#include "nlp/postproc/legacy/postprocessor_selector.h"

#include "absl/strings/str_cat.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/postproc/legacy/postproc_component_factory.h"

namespace nlp {
namespace {

using i18n::languages::Language;

// Bound of the language ids the constructor loops over, 0 through 182.
constexpr int kNumLanguages = 183;

// Built once in a thread-safe function-local static and deliberately never freed, so references
// handed out by ComponentTypeFor stay valid until the process exits. Ids not listed here fall back
// to the default type.
const std::map<int, std::string>& PostprocessorClassByLanguage() {
  static const std::map<int, std::string>* const table = [] {
    auto* t = new std::map<int, std::string>;
    // The ids in all these lists are distinct, so no assignment overwrites another.
    for (int l : {50, 54, 77, 99, 117}) (*t)[l] = "ArabicPostprocessor";
    for (int l : {16, 69, 127}) (*t)[l] = "ChinesePostprocessor";
    (*t)[8] = "JapanesePostprocessor";
    (*t)[9] = "KoreanPostprocessor";
    (*t)[114] = "KazakhPostprocessor";
    for (int l : {53, 98, 103, 104}) (*t)[l] = "ThaiPostprocessor";
    for (int l : {35, 37, 43, 110, 150}) (*t)[l] = "DandaPostprocessor";
    return t;
  }();
  return *table;
}

}  // namespace

// For example, id 16 gives "ChinesePostprocessor", while id 0, which is in no list, gives
// "LatinPostprocessor". The default string is a leaked static so that the returned reference never
// dangles.
const std::string& PostprocessorSelector::ComponentTypeFor(int language) {
  static const std::string* const kDefault = new std::string("LatinPostprocessor");
  const auto& table = PostprocessorClassByLanguage();
  auto it = table.find(language);
  return it == table.end() ? *kDefault : it->second;
}

// Leaked singleton whose first call runs the constructor, and with it the creation of every
// component.
PostprocessorSelector* PostprocessorSelector::GetInstance() {
  static PostprocessorSelector* const selector = new PostprocessorSelector;
  return selector;
}

// UNKNOWN_LANGUAGE is skipped, so the factory has no component for it. Every other id gets a spec
// like "<type>/<code>:language=<name>". A null result ends the process with the same message a
// failed CHECK would give.
PostprocessorSelector::PostprocessorSelector() {
  for (int language = 0; language < kNumLanguages; ++language) {
    if (language == i18n::languages::UNKNOWN_LANGUAGE) continue;
    const Language l = static_cast<Language>(language);
    const std::string spec =
        absl::StrCat(ComponentTypeFor(language), "/", i18n::languages::LanguageCode(l),
                     ":language=", i18n::languages::LanguageName(l));
    if (PostprocComponentFactory::GetSingletonFactory()->CreateComponent(spec) == nullptr) {
      ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
          .AppendCheckFailure(
              "PostprocComponentFactory::GetSingletonFactory()->CreateComponent( spec) != nullptr");
    }
  }
}

bool PostprocessorSelector::Postprocess(int language, absl::string_view translation,
                                        absl::string_view source_sentence,
                                        bool skip_capitalization, bool title_case,
                                        PreprocText* pptext) {
  CHECK(pptext != nullptr);
  // The text is rebuilt from the translation, so a PreprocText can be reused across calls.
  pptext->FromString(translation);
  return PostprocessTokens(language, source_sentence, skip_capitalization, title_case, pptext);
}

bool PostprocessorSelector::PostprocessTokens(int language, absl::string_view source_sentence,
                                              bool skip_capitalization, bool title_case,
                                              PreprocText* pptext) {
  CHECK(pptext != nullptr);
  // The count and the raw string are taken before the component runs, so the error log can show
  // the input next to the output.
  const int ntokens = pptext->NTokens();
  const std::string raw = pptext->ToString();
  // A null result is reached for UNKNOWN_LANGUAGE and for ids with no registered component, and
  // the CHECK then ends the process.
  PostprocComponent* postproc =
      PostprocComponentFactory::GetSingletonFactory()->ByLanguage(language);
  CHECK(postproc != nullptr);
  PostprocOptions options;
  options.language = language;
  options.source_sentence = std::string(source_sentence);
  options.skip_capitalization = skip_capitalization;
  options.title_case = title_case;
  const bool result = postproc->Postprocess(options, pptext);
  // Components must keep the number of tokens unchanged. Only then is their result returned;
  // otherwise both versions of the sentence are logged and the process ends.
  if (pptext->NTokens() == ntokens) return result;
  const char* const name = i18n::languages::LanguageName(static_cast<Language>(language));
  // The message text is matched by the death test, so any change to the wording must be made in
  // both places.
  LOG(ERROR) << "Postprocessing changed the number of tokens, " << "which is an error.";
  LOG(ERROR) << "Language: " << name;
  LOG(ERROR) << "Raw sentence: [" << base::EscapeForLog(raw) << "]";
  LOG(ERROR) << "Number of tokens in raw sentence: " << ntokens;
  LOG(ERROR) << "Postprocessed sentence: [" << base::EscapeForLog(pptext->ToString())
             << "]";
  LOG(ERROR) << "Number of tokens in postprocessed sentence: " << pptext->NTokens();
  LOG(FATAL) << "Exiting.";
  return false;
}

}  // namespace nlp
