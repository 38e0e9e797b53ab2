#include "tools/dict_builder/source_normalizer.h"

#include "absl/strings/str_split.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/preproc/internal/extended_preproc_options.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "tools/dict_builder/dictionary_builder.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

namespace translating::dict_builder {

std::unique_ptr<SourceNormalizer> SourceNormalizer::Create(const std::string& source_lang,
                                                           const std::string& todo,
                                                           std::string* error) {
  i18n::languages::Language language;
  if (!i18n::languages::LanguageFromCode(source_lang, &language)) {
    *error = "unknown language code " + source_lang;
    return nullptr;
  }
  std::unique_ptr<SourceNormalizer> normalizer(new SourceNormalizer);
  normalizer->preprocessor_ =
      ExtendedPreprocessor::Create(native_app::mergeddict::kBasePreprocessorSpec, "", error);
  if (normalizer->preprocessor_ == nullptr) return nullptr;
  normalizer->source_lang_ = source_lang;
  normalizer->language_ = language;
  normalizer->options_version_ = DecoderOptionsVersion(source_lang);
  normalizer->todo_ =
      native_app::mergeddict::TodoOfOptionsVersion(todo, normalizer->options_version_);
  // A todo naming a step the pipeline lacks would fail every sentence.
  std::vector<nlp::Segment> segments;
  if (!normalizer->preprocessor_->Preprocess(ExtendedPreprocOptions(language), normalizer->todo_,
                                             "a", &segments)) {
    *error = "the preprocessing todo \"" + todo + "\" names a step the pipeline does not have";
    return nullptr;
  }
  return normalizer;
}

SourceNormalizer::~SourceNormalizer() = default;

std::vector<std::string> SourceNormalizer::Words(absl::string_view phrase) const {
  const std::string text = native_app::mergeddict::PreprocessForPhraseRoad(
      preprocessor_.get(), source_lang_, options_version_, language_, todo_, phrase);
  return absl::StrSplit(text, absl::ByAnyChar(" \t"), absl::SkipEmpty());
}

}  // namespace translating::dict_builder
