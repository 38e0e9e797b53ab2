// The process-wide model registry: registry keys to data stores (memory
// images whose blobs hold a model's inputs). A ModelTaskContext registers a
// model on construction (reading the model's TaskSpec from the store's
// entry "TASK-SPEC-#@" into the context, and recording the registry key in
// the parameter "MODEL-KEY-1@%") and unregisters it on destruction; a
// constructor that throws (std::bad_alloc) leaves nothing registered.
// GetInputData follows context -> registry -> store to an input's bytes.
//
// Keys: the model name, else name + "_1" ... name + "_99" (the lowest free
// one). Nothing here is fatal: failures log one ERROR and leave a context
// without a key, or give the empty view. The image buffer must outlive the
// registration; a context must outlive the readers of its inputs.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_MODEL_API_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_MODEL_API_H_

#include <cstddef>
#include <string>

#include "nlp/tovi/components/common/mobile/fel/task-context.h"
#include "nlp/tovi/components/common/mobile/memory_image/data-view.h"

namespace nlp_tovi {
namespace mobile {

// "MODEL-KEY-1@%".
const std::string& ModelKeyParameter();

class ModelTaskContext : public TaskContext {
 public:
  ModelTaskContext(const std::string& model_name, const char* data, size_t size);
  ~ModelTaskContext();
  ModelTaskContext(const ModelTaskContext&) = delete;
  ModelTaskContext& operator=(const ModelTaskContext&) = delete;

 private:
  // The key the store is registered under (empty when none); the
  // destructor removes that registration.
  std::string registered_key_;
};

// The bytes of input `input_name` of the model registered for `context`.
DataView GetInputData(const TaskContext& context, const std::string& input_name);

// Number of models registered now (for tests).
int NumRegisteredModels();

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_MODEL_API_H_
