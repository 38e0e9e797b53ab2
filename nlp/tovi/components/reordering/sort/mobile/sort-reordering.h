// The sort reordering model: puts a sentence's words into target order by
// running the sort transition system, choosing each non-deterministic
// action with a feed-forward network over features of the parser state
// (task parameters with the prefix "tolvan_parser"). The model is a
// memory image in a caller-owned buffer (options "model_data_address", as
// SimplePtoa text, and "model_data_size"), registered under
// "sort-reordering"; it provides the inputs "network", "tag-map",
// "pos-network" and, when used, "approx-map-clusters".
//
// Malformed options are fatal (they are built by the dictionary state, not
// read from files). Anything wrong with the image's contents makes the
// model invalid with one ERROR; an invalid model answers with the identity
// order. The buffer must outlive the object. Reorder may be called by one
// thread at a time per object.
#ifndef NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_REORDERING_H_
#define NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_REORDERING_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/tovi/components/common/mobile/embedding-network-params-from-proto.h"
#include "nlp/tovi/components/common/mobile/embedding-network.h"
#include "nlp/tovi/components/common/mobile/model-api.h"
#include "nlp/tovi/components/dependencies/mobile/parser-features.h"
#include "nlp/tovi/components/dependencies/mobile/parser-transitions.h"
#include "nlp/tovi/components/postags/mobile/simple-pos-tagger.h"

namespace nlp_tovi {
namespace mobile {

class SortReordering {
 public:
  explicit SortReordering(const std::vector<std::pair<std::string, std::string>>& options);
  virtual ~SortReordering();
  SortReordering(const SortReordering&) = delete;
  SortReordering& operator=(const SortReordering&) = delete;

  bool is_valid() const { return valid_; }

  // The reordered words joined with single blanks. *orders receives one
  // order (entry j = index of the word at output position j), *values one
  // zero. `nbest` is not used.
  std::string Reorder(int32_t nbest, const std::vector<absl::string_view>& words,
                      std::vector<std::vector<int32_t>>* orders, std::vector<int64_t>* values);

 private:
  bool Load(const char* data, int64_t size);
  // The allowed action with the highest score (the lower index on ties);
  // -1 when none scores above -infinity.
  ParserAction ChooseAction(const WorkspaceSet& workspaces, const ParserState& state) const;

  bool valid_ = false;
  std::unique_ptr<ModelTaskContext> context_;
  std::unique_ptr<SimplePosTagger> tagger_;
  std::unique_ptr<EmbeddingNetworkParamsFromProto> params_;
  std::unique_ptr<EmbeddingNetwork> network_;
  ReorderingFeatureExtractor extractor_;
  std::unique_ptr<ParserTransitionSystem> transition_system_;
  WorkspaceRegistry workspace_registry_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_REORDERING_H_
