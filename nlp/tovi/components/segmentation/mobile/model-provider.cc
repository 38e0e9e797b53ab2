/*
 * Keeps a process-wide map from provider name to owned provider, created on first use and never
 * destroyed, with one mutex held for each registration or lookup. Lookup by context reads the
 * provider name from the context's provider parameter, with an empty default, and then looks that
 * name up.
 */
#include "nlp/tovi/components/segmentation/mobile/model-provider.h"

#include <map>
#include <memory>

#include "absl/synchronization/mutex.h"
#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {
namespace segmenter {
namespace {

struct ProviderRegistry {
  absl::Mutex mutex;
  std::map<std::string, std::unique_ptr<ModelProvider>> providers ABSL_GUARDED_BY(mutex);
};

ProviderRegistry& Registry() {
  // The registry is allocated and never freed, so no static destructor tears it down while other
  // code may still use it.
  static ProviderRegistry* const registry = new ProviderRegistry();
  return *registry;
}

}  // namespace

const std::string& ModelProviderParameter() {
  static const std::string* const name = new std::string("segmentation-model-provider-#%12");
  return *name;
}

bool RegisterModelProvider(const std::string& name, ModelProvider* provider) {
  std::unique_ptr<ModelProvider> owned(provider);
  ProviderRegistry& registry = Registry();
  absl::MutexLock lock(&registry.mutex);
  // emplace leaves an existing entry in place; `owned` then goes out of scope and deletes the
  // rejected provider.
  return registry.providers.emplace(name, std::move(owned)).second;
}

const ModelProvider* GetModelProvider(const std::string& name) {
  ProviderRegistry& registry = Registry();
  absl::MutexLock lock(&registry.mutex);
  auto it = registry.providers.find(name);
  return it == registry.providers.end() ? nullptr : it->second.get();
}

const ModelProvider* GetModelProvider(const TaskContext* context) {
  if (context == nullptr) {
    LOG(ERROR) << "context is nullptr";
    return nullptr;
  }
  return GetModelProvider(context->GetParameter(ModelProviderParameter(), ""));
}

}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi
