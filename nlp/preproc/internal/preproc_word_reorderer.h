// nlp::PreprocWordReorderer ("PreprocWordReorderer" in group
// "nlp::PreprocComponent"): annotates every token of a segment with its
// position in the reordered segment (annotation REORDERED_POSITION, one new
// label per Annotate whose value is the position). The order comes from a
// WordReordering made from the nested spec in the option "spec" by a
// WordReorderingFactory: the process-wide one, or with
// "use_singleton_factory=false" one owned by this component. "nbest" (> 0,
// default 1) is passed through. Runs in annotate mode only.
//
// Init ends the process on options it does not accept; ValidateOptions
// reports them (including a nested spec of an unknown type or with options
// its type refuses) so that a dictionary with a bad spec fails to load.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_WORD_REORDERER_H_
#define NLP_PREPROC_INTERNAL_PREPROC_WORD_REORDERER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/word_reordering/word_reordering.h"
#include "nlp/preproc/word_reordering/word_reordering_factory.h"

namespace nlp {

class PreprocWordReorderer : public PreprocComponent {
 public:
  PreprocWordReorderer();
  ~PreprocWordReorderer() override;

  void Init(const std::string& options) override;
  void Annotate(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;
  bool ValidateOptions(const std::string& options, std::string* error) const override;

 private:
  struct Settings {
    std::string spec;
    int32_t nbest = 1;
    bool use_singleton_factory = true;
  };
  // False with the reason in *error; the checks Init makes fatally.
  static bool ParseSettings(const std::string& options, Settings* settings, std::string* error);

  WordReordering* reorderer_ = nullptr;
  int32_t nbest_ = 1;
  std::unique_ptr<WordReorderingFactory> owned_factory_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_WORD_REORDERER_H_
