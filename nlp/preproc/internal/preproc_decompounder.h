// nlp::PreprocDecompounder ("PreprocDecompounder", annotate mode): splits
// compound words of the request's language with a CompoundSplitter and
// records the parts, joined by blanks, as a REPLACEMENT_TEXT label of the
// token. Tokens the splitter leaves unchanged get no annotation.
//
// Options:
//   model_spec             the serialised nlp::CompoundVocabularies
//                          (normally a "#BINDATA#" raw value); required.
//   activate_languages     "ALL" (any case) or language codes/names; every
//                          language by default.
//   use_suffix_annotations boolean word (anything unknown counts as true):
//                          linking morphemes stay attached to the part
//                          before them, and a split into n >= 2 pieces gets
//                          a second label "p1~~POS=TRUNC ... pn~~POS=HEADCOMP".
// The request option "use_morphology" (a boolean word) set to false turns
// the component off for that request; an unparsable value ends the process.
//
// Init ends the process on a bad option or model; ValidateOptions reports
// the same problems without ending it, and a dictionary's spec is checked
// with it before the component is built.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_DECOMPOUNDER_H_
#define NLP_PREPROC_INTERNAL_PREPROC_DECOMPOUNDER_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nlp/morphology/compound_splitting/compound_splitter.h"
#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class PreprocDecompounder : public PreprocComponent {
 public:
  void Init(const std::string& options) override;
  bool ValidateOptions(const std::string& options, std::string* error) const override;
  void Annotate(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;

 private:
  bool use_suffix_annotations_ = false;
  bool split_all_languages_ = true;
  std::set<int32_t> split_languages_;
  std::unique_ptr<CompoundSplitter> owned_splitter_;
  const CompoundSplitter* splitter_ = nullptr;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_DECOMPOUNDER_H_
