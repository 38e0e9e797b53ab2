// nlp::PostprocessorSelector: the process-wide entry point of
// post-processing. Its construction creates, through the post-processing
// factory, one component for every language 0..182 except 26 (the type by
// a fixed table, "LatinPostprocessor" by default; spec
// "<type>/<code>:language=<name>"). Postprocess fills a PreprocText from the
// translation and runs the language's component; a component that changes
// the number of tokens ends the process (an internal invariant), as does a
// language without a component. Safe to call from several threads.
#ifndef NLP_POSTPROC_LEGACY_POSTPROCESSOR_SELECTOR_H_
#define NLP_POSTPROC_LEGACY_POSTPROCESSOR_SELECTOR_H_

#include <map>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/postproc/legacy/preproc_text.h"

namespace nlp {

class PostprocessorSelector {
 public:
  static PostprocessorSelector* GetInstance();

  // The component type the selector creates for `language`.
  static const std::string& ComponentTypeFor(int language);

  bool Postprocess(int language, absl::string_view translation, absl::string_view source_sentence,
                   bool skip_capitalization, bool title_case, PreprocText* pptext);
  bool PostprocessTokens(int language, absl::string_view source_sentence,
                         bool skip_capitalization, bool title_case, PreprocText* pptext);

 private:
  PostprocessorSelector();
};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_POSTPROCESSOR_SELECTOR_H_
