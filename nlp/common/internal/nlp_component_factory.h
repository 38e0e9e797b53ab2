// Factories that turn component specs into initialised components of one
// base type T (a registrar group, see nlp_component_registrar.h).
//
// NLPComponentFactoryImpl holds the type-independent steps: splitting a
// spec into type and options, resolving a type name within a group (the
// name itself, name + suffix, the same with its first letter upper-cased,
// the whole name upper-cased + suffix) and the process-wide store of shared
// instances keyed by group, resolved type and option text.
//
// NLPComponentFactory<T> adds the virtual creation interface (uncached
// instances owned by the caller, shared instances that live until the
// process ends) and the factory-owned components of a concrete factory:
// each created spec maps to its component, each short name to its spec, and
// one mutex per spec serialises the creation of that spec. Lock order: a
// spec's mutex before the factory mutex. Destroying the factory deletes
// every component it owns.
#ifndef NLP_COMMON_INTERNAL_NLP_COMPONENT_FACTORY_H_
#define NLP_COMMON_INTERNAL_NLP_COMPONENT_FACTORY_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "absl/hash/hash.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "base/logging.h"
#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/components/component_spec.h"

namespace nlp {

class NLPComponentFactoryImpl {
 public:
  virtual ~NLPComponentFactoryImpl() = default;

  // Type: the text before the first ':' (the whole spec without one);
  // options: the text after it. Returns whether the type is non-empty.
  static bool SplitTypeAndOptions(absl::string_view spec, std::string* type,
                                  std::string* options);

  // The registered type name that `type` stands for in `group`, written to
  // *resolved when given. Logs a WARNING with the group's keys when none.
  static bool ResolveType(absl::string_view group, absl::string_view type,
                          absl::string_view type_suffix, std::string* resolved);

  // The shared instance of (group, type, options), created through the
  // registrar (not initialised) when absent; *is_new tells which. Null when
  // the type is not registered. The caller holds SharedInstanceMutex().
  static RegistrableNLPComponent* GetOrCreateShared(absl::string_view group,
                                                    absl::string_view type,
                                                    absl::string_view options, bool* is_new)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(SharedInstanceMutex());

  static absl::Mutex* SharedInstanceMutex();
};

template <typename T>
class NLPComponentFactory : public NLPComponentFactoryImpl {
 public:
  explicit NLPComponentFactory(std::string type_suffix) : type_suffix_(std::move(type_suffix)) {}
  NLPComponentFactory(const NLPComponentFactory&) = delete;
  NLPComponentFactory& operator=(const NLPComponentFactory&) = delete;
  ~NLPComponentFactory() override { Clear(); }

  virtual bool ResolveComponentType(absl::string_view type, std::string* resolved) {
    CHECK(GroupName()) << "Did you forget to include DEFINE_NLP_COMPONENT_REGISTRAR_GROUP()?"
                       << " component:" << type;
    return ResolveType(GroupName(), type, type_suffix_, resolved);
  }
  // Uncached creation: the caller owns the initialised result (or null).
  virtual T* CreateFromSpec(absl::string_view spec, std::string* resolved) {
    std::string type, options;
    if (!SplitTypeAndOptions(spec, &type, &options)) return nullptr;
    return Create(type, options, resolved);
  }
  virtual T* Create(absl::string_view type, const std::string& options, std::string* resolved) {
    std::unique_ptr<T> component(NewInstance(type, resolved));
    if (component != nullptr) component->Init(options);
    return component.release();
  }
  virtual T* CreateFromSpec(absl::string_view spec) { return CreateFromSpec(spec, nullptr); }
  virtual T* Create(absl::string_view type, const std::string& options) {
    return Create(type, options, nullptr);
  }
  // Process-wide instances per (type, options), initialised once.
  virtual T* GetShared(absl::string_view type, const std::string& options,
                       std::string* resolved) {
    std::string resolved_type;
    if (!ResolveComponentType(type, &resolved_type)) return nullptr;
    if (resolved != nullptr) *resolved = resolved_type;
    absl::MutexLock lock(SharedInstanceMutex());
    bool is_new = false;
    T* component =
        static_cast<T*>(GetOrCreateShared(GroupName(), resolved_type, options, &is_new));
    if (component != nullptr && is_new) component->Init(options);
    return component;
  }
  virtual T* GetSharedFromSpec(absl::string_view spec, std::string* resolved) {
    std::string type, options;
    if (!SplitTypeAndOptions(spec, &type, &options)) return nullptr;
    return GetShared(type, options, resolved);
  }
  virtual T* GetShared(absl::string_view type, const std::string& options) {
    return GetShared(type, options, nullptr);
  }
  virtual T* GetSharedFromSpec(absl::string_view spec) { return GetSharedFromSpec(spec, nullptr); }
  // A new, uninitialised instance without a spec, owned by the caller.
  virtual T* NewInstance(absl::string_view type, std::string* resolved) {
    std::string resolved_type;
    if (!ResolveComponentType(type, &resolved_type)) return nullptr;
    if (resolved != nullptr) *resolved = resolved_type;
    return NLPComponentRegistrar<T>::CreateByName(resolved_type);
  }
  virtual T* NewInstance(absl::string_view type) { return NewInstance(type, nullptr); }

  // The mutex that serialises the creation of `spec`, made on first use.
  absl::Mutex* GetSpecMutex(absl::string_view spec) ABSL_LOCKS_EXCLUDED(mutex_) {
    absl::MutexLock lock(&mutex_);
    std::unique_ptr<absl::Mutex>& spec_mutex = spec_mutexes_[absl::HashOf(spec)];
    if (spec_mutex == nullptr) spec_mutex = std::make_unique<absl::Mutex>();
    return spec_mutex.get();
  }

  // The owned component created from `spec_or_short_name` (a spec text or
  // the short name of a created component), or null.
  T* GetExistingComponent(absl::string_view spec_or_short_name) ABSL_LOCKS_EXCLUDED(mutex_) {
    absl::ReaderMutexLock lock(&mutex_);
    absl::string_view spec = spec_or_short_name;
    auto short_it = shortnames_.find(std::string(spec_or_short_name));
    if (short_it != shortnames_.end()) spec = short_it->second;
    auto it = components_.find(std::string(spec));
    return it == components_.end() ? nullptr : it->second.get();
  }

  // Takes ownership of `component`, created from `spec` (also when an
  // allocation fails: the component is then deleted and nothing is
  // registered). A spec or a short name registered twice ends the process.
  void Register(const std::string& spec, T* component) ABSL_LOCKS_EXCLUDED(mutex_) {
    std::unique_ptr<T> owned(component);
    std::string short_name(ComponentSpec::ShortNameOf(spec));
    absl::MutexLock lock(&mutex_);
    auto inserted = components_.emplace(spec, std::move(owned));
    if (!inserted.second) {
      ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
              .AppendCheckFailure("gtl::InsertIfNotPresent(&components_, spec, component)")
          << "Double insertion of component: " << spec;
    }
    if (shortnames_.count(short_name) != 0) {
      std::vector<absl::string_view> known;
      for (const auto& entry : shortnames_) {
        if (known.size() == 100) break;
        known.push_back(entry.first);
      }
      const std::string listed = absl::StrCat(
          "[", absl::StrJoin(known, ", "), shortnames_.size() > 100 ? ", ..." : "", "]");
      ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
              .AppendCheckFailure(
                  "gtl::InsertIfNotPresent(&shortnames_, component->spec_->GetShortName(), spec)")
          << "Double insertion of component: " << spec << " " << "and shortname: " << short_name
          << ". " << "Existing shortnames: " << listed;
    }
    // A component is registered with its short name or not at all.
    try {
      shortnames_.emplace(std::move(short_name), inserted.first->first);
    } catch (...) {
      components_.erase(inserted.first);
      throw;
    }
  }

  // Deletes every owned component and forgets all specs and short names.
  void Clear() ABSL_LOCKS_EXCLUDED(mutex_) {
    absl::MutexLock lock(&mutex_);
    shortnames_.clear();
    components_.clear();
    spec_mutexes_.clear();
  }

 protected:
  static const char* GroupName() { return NLPComponentRegistrar<T>::kGroupName; }

  const std::string type_suffix_;

 private:
  // The tables are standard containers: they stay whole when an allocation
  // fails while they grow (the system's Abseil hash tables do not).
  // Spec text -> owned component.
  // Nodes are stable, so views of the keys stay valid.
  std::unordered_map<std::string, std::unique_ptr<T>> components_ ABSL_GUARDED_BY(mutex_);
  // Short name -> its spec (a view of the key in components_).
  std::unordered_map<std::string, absl::string_view> shortnames_ ABSL_GUARDED_BY(mutex_);
  absl::Mutex mutex_;
  // Hash of a spec text -> the mutex of that spec. Specs whose hashes
  // collide merely share a mutex; keying by hash keeps embedded models from
  // being copied once more.
  std::unordered_map<size_t, std::unique_ptr<absl::Mutex>> spec_mutexes_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace nlp

#endif  // NLP_COMMON_INTERNAL_NLP_COMPONENT_FACTORY_H_
