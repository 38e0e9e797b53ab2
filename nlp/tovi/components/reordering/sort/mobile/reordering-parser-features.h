// Feature functions over the sort state of a parser state.
//   parser+index family (focus in): "span-rightmost", "precedes", "follows"
//     move the focus along chains (-2 outside [0, n) or without a link);
//     "has-swapped-while-sorting" (FALSE/TRUE), "hashed-word" (hash of the
//     word modulo the task parameter "hashed_word_dimension"),
//     "no-vendrit-tag" (tag id from the input "tag-map"; unknown = m,
//     outside = m + 1) and "approx-map-cluster" (cluster id from the input
//     "approx-map-clusters"; unknown, or an id outside [0, K), = K;
//     outside the sentence = K + 1) give values.
//   parser family: "sort-input" fixes the focus Input(argument) of the
//     sort state for nested parser+index functions.
// Model data that cannot serve a function (missing or malformed inputs, a
// dimension <= 0) makes its Init fail with an ERROR; the owner then refuses
// the model.
#ifndef NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_REORDERING_PARSER_FEATURES_H_
#define NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_REORDERING_PARSER_FEATURES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "nlp/approx_map/public/approx_map.h"
#include "nlp/tovi/components/dependencies/mobile/parser-features.h"

namespace nlp_tovi {
namespace mobile {

class SpanRightmostFeatureLocator
    : public FeatureLocator<SpanRightmostFeatureLocator, ParserState, int> {
 public:
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state, int focus) const;
};

class PrecedesFeatureLocator : public FeatureLocator<PrecedesFeatureLocator, ParserState, int> {
 public:
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state, int focus) const;
};

class FollowsFeatureLocator : public FeatureLocator<FollowsFeatureLocator, ParserState, int> {
 public:
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state, int focus) const;
};

class SortInputFeatureLocator
    : public FeatureAddFocusLocator<SortInputFeatureLocator, ParserState> {
 public:
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state) const;
};

class HasSwappedWhileSortingFeatureFunction : public ParserIndexFeature {
 public:
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;
};

class ParserHashedWordFeatureFunction : public ParserIndexFeature {
 public:
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;

 private:
  int32_t dimension_ = 0;
};

class ParserTagFeatureFunction : public ParserIndexFeature {
 public:
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;

 private:
  std::unordered_map<std::string, int32_t> tag_ids_;
  int32_t unknown_value_ = 0;
  int32_t outside_value_ = 1;
};

class ApproxMapClusterFeatureFunction : public ParserIndexFeature {
 public:
  bool Init(TaskContext* context) override;
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;

 private:
  std::unique_ptr<nlp::ApproxMap> map_;
  int64_t num_values_ = 0;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_REORDERING_PARSER_FEATURES_H_
