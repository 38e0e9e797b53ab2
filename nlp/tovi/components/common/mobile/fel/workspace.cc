#include "nlp/tovi/components/common/mobile/fel/workspace.h"

#include <atomic>

namespace nlp_tovi {
namespace mobile {

int NextWorkspaceTypeId() {
  static std::atomic<int> next_id{0};
  return next_id.fetch_add(1);
}

namespace {
// Taken at load, so the first (and only) workspace class gets 0.
const int kVectorIntWorkspaceTypeId = NextWorkspaceTypeId();
}  // namespace

int VectorIntWorkspace::TypeId() { return kVectorIntWorkspaceTypeId; }

void WorkspaceSet::Reset(const WorkspaceRegistry& registry) {
  workspaces_.clear();
  workspaces_.resize(registry.MaxTypeId() + 1);
  for (const auto& [id, names] : registry.WorkspaceNames()) {
    workspaces_[id].resize(names.size());
  }
}

}  // namespace mobile
}  // namespace nlp_tovi
