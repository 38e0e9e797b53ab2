// Character features of the word segmenter over a sentence of one token per
// character (segmenter-utils.h), family "sentence+index feature function":
//   "hashed-char"  FeatureHash32(word, 0xBEEF) mod (char_id_dimension - 1);
//                  char_id_dimension - 1 outside the sentence (parameter
//                  char_id_dimension, default 1000);
//   "char"         the character's id in the provider's vocabulary (n
//                  entries): n for a space character, n + 1 when unknown,
//                  n + 2 outside the sentence;
//   "char-bigram"  the id of the two characters starting at the focus: n + 1
//                  (outside) for the last character and outside the
//                  sentence, n when unknown.
// "char" and "char-bigram" find their provider through the context's
// provider parameter (model-provider.h); Init fails with an ERROR when the
// context names no registered provider. Values are computed once per
// sentence in Preprocess into an int workspace named after the function.
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_

#include "nlp/tovi/components/common/mobile/sentence-features.h"
#include "nlp/tovi/components/segmentation/mobile/model-provider.h"

namespace nlp_tovi {
namespace mobile {

class HashedCharFeatureFunction : public SentenceFeature {
 public:
  bool Setup(TaskContext* context) override;
  bool Init(TaskContext* context) override;
  void RequestWorkspaces(WorkspaceRegistry* registry) override;
  void Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int index) const override;

 private:
  int workspace_ = -1;
  int char_id_dimension_ = 1000;
};

class CharFeatureFunction : public SentenceFeature {
 public:
  bool Init(TaskContext* context) override;
  void RequestWorkspaces(WorkspaceRegistry* registry) override;
  void Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int index) const override;

 private:
  int workspace_ = -1;
  const segmenter::Vocabulary* vocabulary_ = nullptr;
  int space_id_ = -1;
  int unknown_id_ = -1;
  int outside_id_ = -1;
};

class CharBigramFeatureFunction : public SentenceFeature {
 public:
  bool Init(TaskContext* context) override;
  void RequestWorkspaces(WorkspaceRegistry* registry) override;
  void Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int index) const override;

 private:
  int workspace_ = -1;
  const segmenter::Vocabulary* vocabulary_ = nullptr;
  int unknown_id_ = -1;
  int outside_id_ = -1;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTATION_FEATURES_H_
