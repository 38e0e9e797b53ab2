// LatinPostProcessor: the default post-processor. On top of the base
// pipeline it rebuilds the tokens from their surfaces, capitalises the
// first word of each sentence when the source sentence did not start in
// lower case (ICU title-casing of the first letter with the language's
// rules; "." "!" "?" and "#--#" start a new sentence, "#--#" is written as
// "--"), writes Romanian comma-below letters for the cedilla forms and glues
// English "n't" to the verb before it.
//
// nlp::LatinPostprocessor is its registered component ("LatinPostprocessor"
// in the group "nlp::PostprocComponent"; option "language=<name>").
#ifndef NLP_POSTPROC_LEGACY_LATIN_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_LATIN_POSTPROCESSING_H_

#include <string>

#include "absl/strings/string_view.h"
#include "nlp/postproc/legacy/language_postproc_component.h"
#include "nlp/postproc/legacy/postprocessing.h"

namespace nlp {
namespace legacy_postproc {

class LatinPostProcessor : public BasePostProcessor {
 public:
  explicit LatinPostProcessor(int lang) : BasePostProcessor(lang) {}

  void RemoveSuffixes(PreprocText* text) override;
  void SelectiveTrueCase(absl::string_view source_sentence, bool skip_capitalization,
                         bool title_case, PreprocText* text) override;
  void FixCharacters(int language, std::string* text) override;
  void MergeContractions(int language, PreprocText* text) override;
};

// The word with its first letter, digit or symbol title-cased by the
// language's rules (`locale` is a language code); the word unchanged when
// ICU fails or returns nothing.
std::string TitleCaseFirst(const std::string& locale, absl::string_view word);
void TitleCaseFirstInPlace(const std::string& locale, std::string* word);

}  // namespace legacy_postproc

class LatinPostprocessor : public LanguagePostprocComponent<legacy_postproc::LatinPostProcessor> {};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_LATIN_POSTPROCESSING_H_
