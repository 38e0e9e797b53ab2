// nlp::PostprocComponentFactory: the process-wide factory of the
// post-processing components (group "nlp::PostprocComponent", type suffix
// "PostprocComponent").
//
// CreateComponent(spec) returns the component created earlier from the same
// spec text or short name, or creates it (resolves the type, gives it its
// parsed spec, Init with the option text) and registers it under its spec,
// its short name and its language. An unknown type, a second spec with the
// same short name and a second component for one language end the process.
// ByLanguage finds a component by language. The factory owns every
// component and is never destroyed; all operations are thread-safe.
#ifndef NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_FACTORY_H_
#define NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_FACTORY_H_

#include <memory>
#include <string>
#include <unordered_map>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "nlp/common/internal/nlp_component_factory.h"
#include "nlp/postproc/legacy/postproc_component.h"

namespace nlp {

class PostprocComponentFactory : private NLPComponentFactory<PostprocComponent> {
 public:
  PostprocComponentFactory() : NLPComponentFactory<PostprocComponent>("PostprocComponent") {}

  static PostprocComponentFactory* GetSingletonFactory();

  // The component of `spec` (a spec text or a created spec's short name),
  // owned by the factory; never null.
  PostprocComponent* CreateComponent(const std::string& spec);
  // The component registered for `language`, or null.
  PostprocComponent* ByLanguage(int language) ABSL_LOCKS_EXCLUDED(mutex_);

  absl::Mutex* GetSpecMutex(const std::string& spec) ABSL_LOCKS_EXCLUDED(mutex_);
  PostprocComponent* GetExistingComponent(const std::string& spec_or_short_name)
      ABSL_LOCKS_EXCLUDED(mutex_);
  // Takes ownership of `component`, created from `spec`.
  void Register(const std::string& spec, PostprocComponent* component)
      ABSL_LOCKS_EXCLUDED(mutex_);

  using NLPComponentFactory<PostprocComponent>::ResolveComponentType;
  using NLPComponentFactory<PostprocComponent>::CreateFromSpec;
  using NLPComponentFactory<PostprocComponent>::Create;
  using NLPComponentFactory<PostprocComponent>::GetShared;
  using NLPComponentFactory<PostprocComponent>::GetSharedFromSpec;
  using NLPComponentFactory<PostprocComponent>::NewInstance;

 private:
  std::unordered_map<std::string, std::unique_ptr<PostprocComponent>> components_
      ABSL_GUARDED_BY(mutex_);
  std::unordered_map<int, PostprocComponent*> language_components_ ABSL_GUARDED_BY(mutex_);
  std::unordered_map<std::string, std::string> shortnames_ ABSL_GUARDED_BY(mutex_);
  absl::Mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<absl::Mutex>> spec_mutexes_
      ABSL_GUARDED_BY(mutex_);
};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_FACTORY_H_
