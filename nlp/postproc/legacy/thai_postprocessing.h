// ThaiPostProcessor: the CJK post-processor (a blank at script changes) for
// Thai, Lao, Burmese and Khmer, whose Finish adds the blanks these scripts
// do write: around tokens that end with a full stop (at least two bytes) and
// around repetition marks, abbreviation signs and a few words, before แต่,
// and after section marks. For Khmer and Lao every remaining join between
// two tokens gets U+200B. Burmese and Khmer map a full-stop token to their
// own sign. Flags are only set, never cleared; no text changes in Finish.
// Registered component: nlp::ThaiPostprocessor.
#ifndef NLP_POSTPROC_LEGACY_THAI_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_THAI_POSTPROCESSING_H_

#include <string>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "nlp/postproc/legacy/cjk_postprocessing.h"
#include "nlp/postproc/legacy/language_postproc_component.h"

namespace nlp {
namespace legacy_postproc {

class ThaiPostProcessor : public CJKPostProcessor {
 public:
  explicit ThaiPostProcessor(int lang);

  bool Finish(PreprocText* text) override;

  bool NeedsSpacesAround(absl::string_view s) const;
  bool NeedsSpaceBefore(absl::string_view s) const;
  bool NeedsSpaceAfter(absl::string_view s) const;

 private:
  absl::flat_hash_set<std::string> space_around_tokens_;
  absl::flat_hash_set<std::string> space_before_tokens_;
  absl::flat_hash_set<std::string> space_after_tokens_;
};

}  // namespace legacy_postproc

class ThaiPostprocessor : public LanguagePostprocComponent<legacy_postproc::ThaiPostProcessor> {};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_THAI_POSTPROCESSING_H_
