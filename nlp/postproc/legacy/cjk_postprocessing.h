// CJKPostProcessor: base of the post-processors for scripts written without
// blanks between words. Tokens of the unspaced script join without blanks;
// runs of spaced tokens (ASCII, or text that the Unicode normalizer or the
// language's punctuation map turns into something else) keep the base
// spacing rules among themselves. With `no_space_at_script_change` no blank
// is written where the two kinds meet; without it one blank is.
#ifndef NLP_POSTPROC_LEGACY_CJK_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_CJK_POSTPROCESSING_H_

#include <string>

#include "nlp/postproc/legacy/postprocessing.h"

namespace nlp {
namespace legacy_postproc {

class CJKPostProcessor : public BasePostProcessor {
 public:
  CJKPostProcessor(int lang, bool no_space_at_script_change)
      : BasePostProcessor(lang), no_space_at_script_change_(no_space_at_script_change) {}

  bool SpaceBeforeByDefault() override { return false; }
  bool GetSpacingForm(const std::string& surface, std::string* form) override;
  bool DecideSpacing(bool odd_apostrophes, bool* space_before, bool* space_after,
                     int* apostrophes, int* quotes, bool* current_spaced, bool* previous_spaced,
                     std::string* form, std::string* previous_form, PreprocTextToken* previous,
                     PreprocTextToken* current, PreprocTextToken* next) override;

 protected:
  const bool no_space_at_script_change_;
};

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_CJK_POSTPROCESSING_H_
