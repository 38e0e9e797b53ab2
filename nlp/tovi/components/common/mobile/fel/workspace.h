// Per-object scratch data that feature functions precompute in Preprocess and
// read in Compute. Functions request named workspaces of a type from a
// WorkspaceRegistry (keeping the returned index); a WorkspaceSet reset
// against that registry then holds one slot per request.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_WORKSPACE_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_WORKSPACE_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {

class Workspace {
 public:
  virtual ~Workspace() = default;
};

// A process-wide counter from 0; each workspace class takes one id.
int NextWorkspaceTypeId();

// One int per token of the object.
class VectorIntWorkspace : public Workspace {
 public:
  explicit VectorIntWorkspace(int size) : elements_(size) {}
  VectorIntWorkspace(int size, int value) : elements_(size, value) {}

  static int TypeId();
  static std::string TypeName() { return "Vector"; }

  int size() const { return static_cast<int>(elements_.size()); }
  int element(int i) const { return elements_[i]; }
  void set_element(int i, int value) { elements_[i] = value; }

 private:
  std::vector<int> elements_;
};

class WorkspaceRegistry {
 public:
  // The index of `name` among the requests of type W (appended when new).
  template <class W>
  int Request(const std::string& name) {
    const int id = W::TypeId();
    if (id > max_type_id_) max_type_id_ = id;
    types_[id] = W::TypeName();
    std::vector<std::string>& names = workspace_names_[id];
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int>(i);
    }
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
  }

  const std::unordered_map<int, std::vector<std::string>>& WorkspaceNames() const {
    return workspace_names_;
  }
  int MaxTypeId() const { return max_type_id_; }

 private:
  std::unordered_map<int, std::string> types_;
  std::unordered_map<int, std::vector<std::string>> workspace_names_;
  int max_type_id_ = 0;
};

class WorkspaceSet {
 public:
  // Deletes every workspace and makes one empty slot per request.
  void Reset(const WorkspaceRegistry& registry);

  template <class W>
  bool Has(int index) const {
    const int id = W::TypeId();
    return id >= 0 && id < static_cast<int>(workspaces_.size()) && index >= 0 &&
           index < static_cast<int>(workspaces_[id].size()) && workspaces_[id][index] != nullptr;
  }

  // The index must come from Request on the registry of the last Reset.
  template <class W>
  const W& Get(int index) const {
    return static_cast<const W&>(*workspaces_[W::TypeId()][index]);
  }

  // Stores `workspace` (the set owns it), replacing what was there.
  template <class W>
  void Set(int index, W* workspace) {
    const int id = W::TypeId();
    CHECK_LT(id, static_cast<int>(workspaces_.size()));
    CHECK_LT(index, static_cast<int>(workspaces_[id].size()));
    workspaces_[id][index].reset(workspace);
  }

 private:
  std::vector<std::vector<std::unique_ptr<Workspace>>> workspaces_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_WORKSPACE_H_
