// Test support: a model provider whose network labels each character by a
// fixed table, so segmenter decisions are known in advance. Features: the
// focus character only ("offset.char"); the character vocabulary is the
// table's keys in order. Label 1 (split) for characters marked true, 0 for
// false; characters outside the table (unknown, space, outside) get equal
// scores, which must give 0 (join).
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_TESTING_CRAFTED_MODEL_PROVIDER_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_TESTING_CRAFTED_MODEL_PROVIDER_H_

#include <string>
#include <utility>
#include <vector>

#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"
#include "nlp/tovi/components/segmentation/mobile/model-provider.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {

class CraftedModelProvider : public segmenter::ModelProvider {
 public:
  // `labels`: (character, split?) pairs; `language`: the model's language
  // code ("zh", "en", ...).
  CraftedModelProvider(const std::vector<std::pair<std::string, bool>>& labels,
                       const std::string& language);

  const TaskContext* GetTaskContext() const override { return &context_; }
  const EmbeddingNetworkParams* GetNNParams() const override { return params_.get(); }
  const segmenter::Vocabulary& GetCharVocabulary() const override { return chars_; }
  const segmenter::Vocabulary& GetBigramVocabulary() const override { return bigrams_; }

 private:
  std::vector<std::string> keys_;
  TaskContext context_;
  std::unique_ptr<ProtoNetworkParams> params_;
  segmenter::Vocabulary chars_;
  segmenter::Vocabulary bigrams_;
};

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_TESTING_CRAFTED_MODEL_PROVIDER_H_
