#include "tools/dict_builder/source_normalizer.h"

#include <algorithm>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/preproc/internal/extended_preproc_options.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "tools/dict_builder/dictionary_builder.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

namespace translating::dict_builder {
namespace {

// A word the tokeniser keeps whole after an elided word ("l'x" is "l'" "x").
constexpr char kProbe[] = "x";

}  // namespace

std::unique_ptr<SourceNormalizer> SourceNormalizer::Create(const std::string& source_lang,
                                                           const std::string& todo,
                                                           const std::string& compound_model,
                                                           const std::string& reorder_step,
                                                           std::string* error) {
  i18n::languages::Language language;
  // The language is looked up before anything is allocated, so an unknown code returns early with
  // nothing built.
  if (!i18n::languages::LanguageFromCode(source_lang, &language)) {
    *error = "unknown language code " + source_lang;
    return nullptr;
  }
  std::unique_ptr<SourceNormalizer> normalizer(new SourceNormalizer);
  std::string spec = native_app::mergeddict::kBasePreprocessorSpec;
  // Only a non-empty compound model extends the spec with a decompounder. The spec must be
  // complete before the preprocessor is created from it.
  if (!compound_model.empty()) {
    native_app::mergeddict::AppendDecompounderSpec(
        reinterpret_cast<const uint8_t*>(compound_model.data()), compound_model.size(), &spec);
  }
  normalizer->preprocessor_ = ExtendedPreprocessor::Create(spec, "", error);
  if (normalizer->preprocessor_ == nullptr) return nullptr;
  normalizer->source_lang_ = source_lang;
  normalizer->language_ = language;
  normalizer->options_version_ = DecoderOptionsVersion(source_lang);
  std::vector<std::string> steps = absl::StrSplit(todo, ':');
  if (!reorder_step.empty()) {
    steps.erase(std::remove(steps.begin(), steps.end(), reorder_step), steps.end());
  }
  normalizer->todo_ = native_app::mergeddict::TodoOfOptionsVersion(absl::StrJoin(steps, ":"),
                                                                   normalizer->options_version_);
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

std::vector<std::string> SourceNormalizer::Split(absl::string_view text) const {
  // The preprocessed text is split at spaces and tabs, with empty pieces dropped.
  return absl::StrSplit(
      native_app::mergeddict::PreprocessForPhraseRoad(preprocessor_.get(), source_lang_,
                                                      options_version_, language_, todo_, text),
      absl::ByAnyChar(" \t"), absl::SkipEmpty());
}

bool SourceNormalizer::IsElidedWord(absl::string_view word) const {
  // Only words that end in an ASCII or a typographic apostrophe are candidates.
  if (!absl::EndsWith(word, "'") && !absl::EndsWith(word, "\u2019")) return false;
  const std::vector<std::string> words = Split(absl::StrCat(word, kProbe));
  // For example, "l'" is elided only if preprocessing "l'x" gives at least two words with "x"
  // last, that is, if the tokeniser split the probe off.
  return words.size() >= 2 && words.back() == kProbe;
}

std::vector<std::string> SourceNormalizer::Words(absl::string_view phrase) const {
  const std::vector<absl::string_view> raw = absl::StrSplit(phrase, ' ', absl::SkipEmpty());
  std::string text;
  bool probed = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    // Words are joined with one space each, except that an elided word is glued to the next one as
    // in running text: "l' homme" becomes "l'homme".
    text.append(raw[i].data(), raw[i].size());
    if (IsElidedWord(raw[i])) {
      // Written as in a sentence: joined to the next word, or to the probe.
      if (i + 1 == raw.size()) {
        // A final elided word has nothing to glue to, so the probe follows it and is removed again
        // after preprocessing.
        text += kProbe;
        probed = true;
      }
    } else if (i + 1 < raw.size()) {
      text += ' ';
    }
  }
  std::vector<std::string> words = Split(text);
  // The probe is removed only when preprocessing left it as the last word; otherwise the result is
  // returned as it came.
  if (probed && !words.empty() && words.back() == kProbe) words.pop_back();
  return words;
}

}  // namespace translating::dict_builder
