// "offset" over a sentence: evaluates its nested functions at focus +
// argument (offset(-1) looks one token back). The new focus is not checked;
// each nested function handles a focus outside the sentence.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_OFFSET_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_OFFSET_H_

#include "nlp/tovi/components/common/mobile/sentence-features.h"

namespace nlp_tovi {
namespace mobile {

class Offset : public FeatureLocator<Offset, Sentence, int> {
 public:
  int GetFocus(const WorkspaceSet& workspaces, const Sentence& sentence, int focus) const {
    return focus + argument();
  }
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_OFFSET_H_
