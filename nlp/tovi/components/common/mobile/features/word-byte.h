// "word-byte": the byte at position argument of the focus word (a negative
// argument counts from the end, -1 being the last byte); 256 ("<NULL>") at a
// focus outside the sentence or a position outside the word.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_WORD_BYTE_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_WORD_BYTE_H_

#include "nlp/tovi/components/common/mobile/sentence-features.h"

namespace nlp_tovi {
namespace mobile {

class WordByte : public SentenceFeature {
 public:
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_WORD_BYTE_H_
