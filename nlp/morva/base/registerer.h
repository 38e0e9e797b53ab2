// Registerer<T>: the process-wide registry that creates objects of the
// interface T by name. T names the argument its creators take as
// T::CreatorArg.
//
// Each registration (a static Registration object) maps a canonical name to
// a creator and an alias to the canonical name; a canonical name or alias
// registered twice is fatal. Create(name, arg) looks the name up among the
// aliases only (names match exactly), so a canonical name is found only
// when it is also an alias; an unknown name is fatal. Registrations happen
// in static initialisers and are removed at exit, under a mutex; lookups
// take no lock, which is sound because they start after loading.
#ifndef NLP_MORVA_BASE_REGISTERER_H_
#define NLP_MORVA_BASE_REGISTERER_H_

#include <memory>
#include <string>
#include <unordered_map>

#include "absl/synchronization/mutex.h"
#include "base/logging.h"

namespace morva_base {

template <typename T>
class Registerer {
 public:
  using Arg = typename T::CreatorArg;
  using Creator = T* (*)(Arg);

  class Registration {
   public:
    Registration(const char* name, const char* alias, Creator creator)
        : name_(name), alias_(alias) {
      absl::MutexLock lock(RegistryMutex());
      auto r = Objects()->emplace(name_, creator);
      CHECK(r.second) << "Object " << name_ << " is defined in multiple files.";
      auto* aliases_ = Aliases();
      CHECK(aliases_->emplace(alias_, name_).second) << "Alias " << alias_ << " registered twice.";
    }
    ~Registration() {
      absl::MutexLock lock(RegistryMutex());
      Objects()->erase(name_);
      Aliases()->erase(alias_);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    std::string name_;
    std::string alias_;
  };

  static std::unique_ptr<T> Create(const std::string& name, const Arg& arg) {
    auto* aliases_ = Aliases();
    auto al = aliases_->find(name);
    CHECK(al != aliases_->end()) << "Undefined alias \"" << name << "\"";
    auto* objects_ = Objects();
    auto it = objects_->find(al->second);
    CHECK(it != objects_->end()) << "Undefined object \"" << al->second << "\".";
    return std::unique_ptr<T>(it->second(Arg(arg)));
  }

  // Whether Create(name, ...) would find a creator.
  static bool IsRegistered(const std::string& name) {
    auto al = Aliases()->find(name);
    return al != Aliases()->end() && Objects()->count(al->second) > 0;
  }

 private:
  static std::unordered_map<std::string, Creator>* Objects() {
    static auto* const objects = new std::unordered_map<std::string, Creator>();
    return objects;
  }
  static std::unordered_map<std::string, std::string>* Aliases() {
    static auto* const aliases = new std::unordered_map<std::string, std::string>();
    return aliases;
  }
  static absl::Mutex* RegistryMutex() {
    static auto* const mutex = new absl::Mutex();
    return mutex;
  }
};

}  // namespace morva_base

#endif  // NLP_MORVA_BASE_REGISTERER_H_
