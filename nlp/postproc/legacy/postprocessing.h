// BasePostProcessor: turns a translated sentence, held as a PreprocText,
// into its written form for one target language.
//
// PostProcess runs a fixed pipeline of hooks in this order: RemoveSuffixes,
// SelectiveTrueCase, ApplyUnicodeMapping, ApplyCharacterFixes (FixCharacters
// on both strings of every token), MergeCompoundParts, SetSpace, Glue,
// MergeContractions, DeHyphenate, Transliterate, SelectiveTitleCase, Finish.
// The base implements the spacing rules (SetSpace: quote and apostrophe
// counters that run over the whole text, possessives, slashes between
// numbers, punctuation that attaches left or right), de-hyphenation, the
// whole-token lookup in `unicode_mapping_` and the FinishToken loop; the
// other hooks do nothing here. Script and language post-processors override
// hooks. A post-processor keeps no per-call state, so one instance serves
// every sentence of its language from any thread.
#ifndef NLP_POSTPROC_LEGACY_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_POSTPROCESSING_H_

#include <string>

#include "absl/strings/string_view.h"
#include "nlp/postproc/legacy/postprocessing_chars.h"
#include "nlp/postproc/legacy/preproc_text.h"

namespace nlp {
namespace legacy_postproc {

class BasePostProcessor {
 public:
  // Language 26 (UNKNOWN_LANGUAGE) is fatal.
  explicit BasePostProcessor(int lang);
  BasePostProcessor(const BasePostProcessor&) = delete;
  BasePostProcessor& operator=(const BasePostProcessor&) = delete;
  virtual ~BasePostProcessor() = default;

  // Runs the pipeline on `text`; returns true.
  virtual bool PostProcess(int language, absl::string_view source_sentence,
                           bool skip_capitalization, bool title_case, PreprocText* text);

  virtual bool SpaceBeforeByDefault() { return true; }
  virtual bool SpaceAfterByDefault() { return true; }
  // Odd counts want a blank before, even counts a blank after.
  virtual bool SpaceBeforeQuote(int count) { return count % 2 == 1; }
  virtual bool SpaceAfterQuote(int count) { return (count & 1) == 0; }
  virtual void SetSpace(PreprocText* text);
  virtual void SetSpaceInUnit(PreprocTextUnit* unit, int* apostrophes, int* quotes);
  // The spacing decision of `current`; writes its flags. See the .cc file.
  virtual bool DecideSpacing(bool odd_apostrophes, bool* space_before, bool* space_after,
                             int* apostrophes, int* quotes, bool* current_spaced,
                             bool* previous_spaced, std::string* form,
                             std::string* previous_form, PreprocTextToken* previous,
                             PreprocTextToken* current, PreprocTextToken* next);
  // Writes the form the spacing rules look at; returns whether the token
  // belongs to a script written with blanks between words.
  virtual bool GetSpacingForm(const std::string& surface, std::string* form);
  virtual void DeHyphenate(PreprocText* text);
  virtual void RemoveSuffixes(PreprocText* text) {}
  virtual void SelectiveTrueCase(absl::string_view source_sentence, bool skip_capitalization,
                                 bool title_case, PreprocText* text) {}
  virtual void SelectiveTitleCase(absl::string_view source_sentence, bool skip_capitalization,
                                  bool title_case, PreprocText* text) {}
  virtual void Glue(PreprocText* text) {}
  virtual void ApplyUnicodeMapping(PreprocText* text);
  virtual void FixCharacters(int language, std::string* text) {}
  virtual void Transliterate(PreprocText* text) {}
  virtual void MergeCompoundParts(int language, PreprocText* text) {}
  virtual void MergeContractions(int language, PreprocText* text) {}
  virtual bool FinishToken(PreprocTextToken* token) { return true; }
  // FinishToken on every token until one answers false.
  virtual bool Finish(PreprocText* text);

  void ApplyCharacterFixes(int language, PreprocText* text);
  int language() const { return language_; }

 protected:
  // Not owned; null when the language has no table.
  const PunctuationMap* unicode_mapping_ = nullptr;
  int language_;
};

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_POSTPROCESSING_H_
