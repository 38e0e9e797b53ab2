/*
 * Keeps one process-wide map from registry keys to DataStores, guarded by a single mutex; the map
 * owns each store it holds. A ModelTaskContext builds a store over the caller's bytes and fills
 * itself from the store's TaskSpec. Only then does it take the lock and register the store, so
 * failed setup never touches the registry. GetInputData needs only the key parameter, so it works
 * on any TaskContext that carries one, and it holds the lock just for the lookup.
 */
#include "nlp/tovi/components/common/mobile/model-api.h"

#include <map>
#include <memory>

#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"
#include "nlp/tovi/components/common/mobile/memory_image/data-store.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using memory_image::DataStore;

// Gives candidates i = 0..99: the bare name, then name_1 to name_99; a 101st live registration of
// one name is refused.
constexpr int kMaxRegistrationsPerName = 100;

struct ModelRegistry {
  absl::Mutex mutex;
  std::map<std::string, DataStore*> stores ABSL_GUARDED_BY(mutex);
};

// Never destroyed; a first call whose allocation fails leaves the next
// call to try again.
ModelRegistry* Registry() {
  static ModelRegistry* const registry = new ModelRegistry;
  return registry;
}

}  // namespace

// Heap-allocated and never freed, so the returned reference stays valid for as long as the process
// runs.
const std::string& ModelKeyParameter() {
  static const std::string* const name = new std::string("MODEL-KEY-1@%");
  return *name;
}

ModelTaskContext::ModelTaskContext(const std::string& model_name, const char* data,
                                   size_t size) {
  // Until it is registered, the store is owned here, so each early return below deletes it.
  auto store = std::make_unique<DataStore>(data, size);
  TaskSpec spec;
  // On this failure, and the next, the context gets no key and its destructor does nothing.
  if (!memory_image::ReadTaskSpec(*store, &spec)) {
    LOG(ERROR) << "Unable to get TaskSpec";
    return;
  }
  if (!FillTaskContext(this, spec)) {
    LOG(ERROR) << "Unable to fill TaskContext from spec";
    return;
  }
  {
    ModelRegistry* registry = Registry();
    absl::MutexLock lock(&registry->mutex);
    // The lowest free candidate wins: with "m" and "m_1" taken, i = 0 and 1 are skipped and i = 2
    // gives "m_2", while a freed "m_1" is reused by the next constructor.
    for (int i = 0; i < kMaxRegistrationsPerName; ++i) {
      std::string candidate = i == 0 ? model_name : absl::StrCat(model_name, "_", i);
      if (registry->stores.count(candidate) != 0) continue;
      // Whatever may fail comes before the store is registered, so that a
      // constructor that throws leaves no registration behind (its
      // destructor does not run).
      LOG(INFO) << "Registering model under key " << candidate;
      SetParameter(ModelKeyParameter(), candidate);
      registered_key_ = candidate;
      registry->stores.emplace(std::move(candidate), store.get());
      // Released only after emplace has succeeded, so ownership passes to the map exactly once.
      store.release();
      break;
    }
    // With all candidates taken, the unique_ptr deletes the store, but the context keeps its
    // spec's parameters and inputs.
    if (registered_key_.empty()) LOG(ERROR) << "Unable to register " << model_name;
  }
}

ModelTaskContext::~ModelTaskContext() {
  // A context that never registered (or a copy sliced to TaskContext, which has no key member)
  // removes nothing.
  if (registered_key_.empty()) return;
  ModelRegistry* registry = Registry();
  absl::MutexLock lock(&registry->mutex);
  auto it = registry->stores.find(registered_key_);
  if (it == registry->stores.end()) return;
  delete it->second;
  registry->stores.erase(it);
}

DataView GetInputData(const TaskContext& context, const std::string& input_name) {
  const std::string file_name = context.GetInputFile(input_name);
  if (file_name.empty()) {
    LOG(ERROR) << "No file name for TaskInput " << input_name;
    return DataView();
  }
  // The empty default makes a missing key take the error path below.
  const std::string key = context.GetParameter(ModelKeyParameter(), "");
  if (key.empty()) {
    LOG(ERROR) << "No model key among TaskContext parameters";
    return DataView();
  }
  const DataStore* store = nullptr;
  {
    ModelRegistry* registry = Registry();
    absl::MutexLock lock(&registry->mutex);
    auto it = registry->stores.find(key);
    if (it != registry->stores.end()) store = it->second;
  }
  if (store == nullptr) {
    LOG(ERROR) << "No model registered under key " << TextForLog(key)
               << "; most likely, this is an internal error";
    return DataView();
  }
  return store->GetData(file_name);
}

// Counts registrations of every name, not of one.
int NumRegisteredModels() {
  ModelRegistry* registry = Registry();
  absl::MutexLock lock(&registry->mutex);
  return static_cast<int>(registry->stores.size());
}

}  // namespace mobile
}  // namespace nlp_tovi
