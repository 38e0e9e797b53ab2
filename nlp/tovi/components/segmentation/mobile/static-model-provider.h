// The model provider over the compiled-in segmentation model: its task
// context (the model's task-spec parameters), its SegmenterParams and its
// character and bigram vocabularies (ids in list order).
//
// StaticModelProviderName builds and registers the provider under
// "model-provider-from-static-data" on its first call (once per process)
// and returns that name, or "" when the name was already taken.
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_STATIC_MODEL_PROVIDER_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_STATIC_MODEL_PROVIDER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "nlp/tovi/components/segmentation/mobile/model-provider.h"
#include "nlp/tovi/components/segmentation/mobile/segmenter-params.h"

namespace nlp_tovi {
namespace mobile {
namespace segmenter {

class ModelProviderFromStaticData : public ModelProvider {
 public:
  // Over the compiled-in model.
  ModelProviderFromStaticData();
  // Over other bytes of the same forms (which must outlive the provider).
  // Duplicate vocabulary entries are a fatal check ("duplicate key").
  ModelProviderFromStaticData(const uint8_t* block, size_t block_size, const uint8_t* chars,
                              size_t chars_size, const uint8_t* bigrams, size_t bigrams_size);

  const TaskContext* GetTaskContext() const override { return &context_; }
  const EmbeddingNetworkParams* GetNNParams() const override { return &params_; }
  const Vocabulary& GetCharVocabulary() const override { return chars_; }
  const Vocabulary& GetBigramVocabulary() const override { return bigrams_; }

 private:
  TaskContext context_;
  SegmenterParams params_;
  Vocabulary chars_;
  Vocabulary bigrams_;
};

std::string StaticModelProviderName();

}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_STATIC_MODEL_PROVIDER_H_
