// Segmentation model providers and their process-wide registry.
//
// A ModelProvider hands out a segmentation model: its task context, its
// network parameters and its two vocabularies (character -> id, character
// pair -> id). Providers are registered by name; a task context names its
// provider in the parameter kModelProviderParameter so that feature
// functions can reach the vocabularies. The registry owns its providers,
// never removes them and locks one mutex per operation.
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_

#include <string>
#include <unordered_map>

#include "absl/hash/hash.h"
#include "absl/strings/string_view.h"
#include "nlp/tovi/components/common/mobile/embedding-network-params.h"
#include "nlp/tovi/components/common/mobile/fel/task-context.h"

namespace nlp_tovi {
namespace mobile {
namespace segmenter {

// Vocabulary entries view bytes that live as long as their provider.
using Vocabulary = std::unordered_map<absl::string_view, int, absl::Hash<absl::string_view>>;

class ModelProvider {
 public:
  virtual ~ModelProvider() = default;
  virtual const TaskContext* GetTaskContext() const = 0;
  virtual const EmbeddingNetworkParams* GetNNParams() const = 0;
  virtual const Vocabulary& GetCharVocabulary() const = 0;
  virtual const Vocabulary& GetBigramVocabulary() const = 0;
};

// "segmentation-model-provider-#%12".
const std::string& ModelProviderParameter();

// Takes ownership. False (and `provider` deleted) when the name is taken.
bool RegisterModelProvider(const std::string& name, ModelProvider* provider);

// The provider registered under `name`, or null.
const ModelProvider* GetModelProvider(const std::string& name);

// The provider named by the context's provider parameter, or null (a null
// context logs ERROR "context is nullptr").
const ModelProvider* GetModelProvider(const TaskContext* context);

}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_
