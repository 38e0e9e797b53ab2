// Registerer<T>: the process-wide name registry of one interface type T.
//
// Class names map to permanent factory callbacks that create a new T (owned
// by the caller of Run), aliases map to class names; each entry remembers
// the source file that registered it. Static registration records fill the
// registry at load and empty it at exit; lookups from any thread take no
// lock (the maps are LockFreeHashMaps, created on first use, never freed).
//
// Registering a name again from the same file keeps the first factory (the
// record deletes its own); from another file it is fatal, as are an alias
// registered for another name or from another file, and GetFactory or
// GetAliasTarget of a name that is not there. Callers that may meet a
// missing name test IsRegistered / IsAliasRegistered first.
#ifndef UTIL_REGISTRATION_REGISTERER_H_
#define UTIL_REGISTRATION_REGISTERER_H_

#include <string>
#include <utility>

#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "base/logging.h"
#include "util/gtl/lockfree_hashmap.h"

template <typename T>
class Registerer {
 public:
  using Factory = ResultCallback<T*>;

  struct ObjectEntry {
    Factory* factory;
    std::string filename;
  };
  // {class name, source file}
  using AliasEntry = std::pair<std::string, std::string>;

  // Maps name to {factory, filename}; true when the name was new. A name
  // already registered from the same file gives false (the registry keeps
  // the first factory; the caller still owns this one).
  static bool Register(const std::string& name, Factory* factory, const std::string& filename) {
    LockFreeHashMap<ObjectEntry>& objects_ = Objects();
    auto p = objects_.InsertIfAbsent(name, ObjectEntry{factory, filename});
    if (p.second) return true;
    CHECK_EQ(p.first->second.filename, filename)
        << ": Object " << name << " is defined in different files. Please fix the name conflict.";
    return false;
  }

  // Maps alias to {name, filename}; repeating an identical alias does nothing.
  static void RegisterAlias(const std::string& alias, const std::string& name,
                            const std::string& filename) {
    LockFreeHashMap<AliasEntry>& aliases_ = Aliases();
    auto p = aliases_.InsertIfAbsent(alias, AliasEntry(name, filename));
    if (p.second) return;
    CHECK_EQ(p.first->second.second, filename)
        << ": Alias " << alias << " is defined in two different files. . Please fix the alias conflict.";
    CHECK_EQ(p.first->second.first, name)
        << ": Alias " << alias << " was defined for two different names . Please fix the alias conflict.";
  }

  static bool IsRegistered(absl::string_view name) { return Objects().Contains(name); }
  static bool IsAliasRegistered(absl::string_view alias) { return Aliases().Contains(alias); }

  // The class name of alias; fatal when the alias is not registered.
  static const std::string& GetAliasTarget(absl::string_view alias) {
    LockFreeHashMap<AliasEntry>& aliases_ = Aliases();
    auto item = aliases_.Find(alias);
    CHECK(item != aliases_.end())
        << ": Alias " << alias
        << " hasn't been defined; maybe you forgot to link the library containing this class, "
           "or BUILD rule of the library is missing \"alwayslink = 1\"?";
    return item->second.first;
  }

  // The factory of name; fatal when the name is not registered. Running it
  // returns a new T owned by the caller.
  static Factory* GetFactory(absl::string_view name) {
    LockFreeHashMap<ObjectEntry>& objects_ = Objects();
    auto item = objects_.Find(name);
    CHECK(item != objects_.end())
        << ": Object \"" << name
        << "\" hasn't been defined; maybe you forgot to link the library containing this "
           "class, or BUILD rule of the library is missing \"alwayslink = 1\"? ";
    return item->second.factory;
  }

  // Removes name and deletes its factory (nothing when absent).
  static void Unregister(absl::string_view name) {
    LockFreeHashMap<ObjectEntry>& objects = Objects();
    Factory* factory = nullptr;
    {
      absl::MutexLock lock(objects.mutex());
      auto item = objects.Find(name);
      if (item != objects.end()) {
        factory = item->second.factory;
        objects.Erase(item);
      }
    }
    delete factory;
  }

  static void UnregisterAlias(absl::string_view alias) {
    if (!alias.empty()) Aliases().EraseKey(alias);
  }

  // Static record that registers a class at load and unregisters it at exit.
  class ObjectRegistration {
   public:
    ObjectRegistration(const char* name, const char* filename, T* (*create)())
        : name_(name) {
      auto* factory =
          new base::callback_internal::FunctionResultCallback_0_0<false, T*>(create);
      if (!Register(name_, factory, filename)) delete factory;
    }
    ~ObjectRegistration() { Unregister(name_); }
    ObjectRegistration(const ObjectRegistration&) = delete;
    ObjectRegistration& operator=(const ObjectRegistration&) = delete;

   private:
    std::string name_;
  };

  // Static record that registers an alias at load and removes it at exit.
  class AliasRegistration {
   public:
    AliasRegistration(const char* name, const char* filename, const char* alias)
        : name_(name), alias_(alias) {
      if (!alias_.empty()) RegisterAlias(alias_, name_, filename);
    }
    ~AliasRegistration() { UnregisterAlias(alias_); }
    AliasRegistration(const AliasRegistration&) = delete;
    AliasRegistration& operator=(const AliasRegistration&) = delete;

   private:
    std::string name_;
    std::string alias_;
  };

 private:
  static LockFreeHashMap<ObjectEntry>& Objects() {
    static auto* objects = new LockFreeHashMap<ObjectEntry>();
    return *objects;
  }
  static LockFreeHashMap<AliasEntry>& Aliases() {
    static auto* aliases = new LockFreeHashMap<AliasEntry>();
    return *aliases;
  }
};

#endif  // UTIL_REGISTRATION_REGISTERER_H_
