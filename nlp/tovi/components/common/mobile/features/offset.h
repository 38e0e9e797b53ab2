// "offset" over a sentence: evaluates its nested functions at focus +
// argument (offset(-1) looks one token back). The new focus is not checked;
// each nested function handles a focus outside the sentence.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_OFFSET_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_OFFSET_H_

#include <cstdint>

#include "nlp/tovi/components/common/mobile/sentence-features.h"

namespace nlp_tovi {
namespace mobile {

class Offset : public FeatureLocator<Offset, Sentence, int> {
 public:
  // Saturates instead of overflowing: a sum beyond the int range is outside
  // the sentence all the same.
  int GetFocus(const WorkspaceSet& workspaces, const Sentence& sentence, int focus) const {
    const int64_t moved = static_cast<int64_t>(focus) + argument();
    if (moved > INT32_MAX) return INT32_MAX;
    if (moved < INT32_MIN) return INT32_MIN;
    return static_cast<int>(moved);
  }
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_OFFSET_H_
