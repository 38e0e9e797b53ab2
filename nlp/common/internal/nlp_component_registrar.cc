// The process-wide table of component creators behind
// nlp/common/public/nlp_component_registrar.h.
#include "nlp/common/public/nlp_component_registrar.h"

#include <map>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "base/logging.h"

namespace nlp {
namespace {

using CreatorMap = std::map<std::string, NLPComponentCreator>;

// Both live until the process ends; function-local statics give the
// call-once construction on first use, also from static initialisers.
absl::Mutex* RegistryMutex() {
  static absl::Mutex* const mutex = new absl::Mutex;
  return mutex;
}

CreatorMap* Creators() {
  static CreatorMap* const creators = new CreatorMap;
  return creators;
}

// The key joins group and type with "::", so group "a::b" with type "c" and group "a" with type
// "b::c" give the same key "a::b::c".
std::string MakeKey(absl::string_view group_name, absl::string_view type_name) {
  return absl::StrCat(group_name, "::", type_name);
}

// The creator stored under key, or null. Fatal on an empty registry.
NLPComponentCreator FindCreator(const std::string& key) {
  absl::ReaderMutexLock lock(RegistryMutex());
  const CreatorMap* creators = Creators();
  // Only an empty map is fatal; a missing key in a populated map returns null.
  CHECK(!creators->empty()) << "No NLP components ever registered when asking for " << key;
  auto it = creators->find(key);
  return it == creators->end() ? nullptr : it->second;
}

}  // namespace

void RegisterNLPComponent(const char* group_name, const char* type_name,
                          NLPComponentCreator creator) {
  VLOG(1) << "Registering NLPComponent '" << type_name << "' with group name '"
          << group_name << "'";
  absl::MutexLock lock(RegistryMutex());
  // emplace leaves an existing entry untouched and reports that in .second, so the duplicate
  // branch overwrites the entry itself to let the newest creator win.
  auto inserted = Creators()->emplace(MakeKey(group_name, type_name), creator);
  if (!inserted.second) {
    LOG(ERROR) << "Duplicate NLPComponent '" << type_name << "' with group name '"
               << group_name << "'.";
    inserted.first->second = creator;
  }
}

bool IsNLPComponentRegistered(const char* group_name, const char* type_name) {
  return FindCreator(MakeKey(group_name, type_name)) != nullptr;
}

RegistrableNLPComponent* CreateRegisteredNLPComponent(absl::string_view group_name,
                                                      absl::string_view type_name) {
  // The creator runs without the registry lock held.
  NLPComponentCreator creator = FindCreator(MakeKey(group_name, type_name));
  // An unknown key yields null without calling any creator.
  return creator == nullptr ? nullptr : creator();
}

void ListRegisteredNLPComponents(absl::string_view group_name,
                                 std::vector<std::string>* components) {
  CHECK(components);
  components->clear();
  const std::string prefix = absl::StrCat(group_name, "::");
  // Unlike the look-ups, listing does not check for an empty registry; with nothing registered it
  // just leaves the vector empty.
  absl::ReaderMutexLock lock(RegistryMutex());
  // std::map orders keys byte-wise, so every key starting with prefix lies in one run beginning at
  // lower_bound(prefix); the loop stops at the first key outside it.
  for (auto it = Creators()->lower_bound(prefix);
       it != Creators()->end() && absl::StartsWith(it->first, prefix); ++it) {
    components->push_back(it->first);
  }
}

}  // namespace nlp
