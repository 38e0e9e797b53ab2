/*
 * Provides the features that the reordering sort parser computes over a ParserState. The locators
 * map a focus token to a neighbour in the SortState chain, or read the sort input at an offset.
 * The feature functions turn a token into an integer value: a swap flag, a hashed word, a tag id
 * or a word cluster id. Each function reserves its own values for tokens outside the sentence, and
 * each Init sets the feature's domain from task parameters or inputs. Every class is registered at
 * the end under the name that feature specs use.
 */
#include "nlp/tovi/components/reordering/sort/mobile/reordering-parser-features.h"

#include <vector>

#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/features/feature-hash.h"
#include "nlp/tovi/components/common/mobile/model-api.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-state.h"
#include "nlp/tovi/util/term-frequency-map-parser.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Changing the seed changes the value this feature gives to every word.
constexpr uint32_t kHashedWordSeed = 0xBEEF;

// The root (-1) and no-token (-2) fall outside, as does any index past the last token.
bool InSentence(const ParserState& state, int focus) {
  return focus >= 0 && focus < state.NumTokens();
}

// Reads the transition state as a SortState; a null state stays null and is checked by the
// callers.
const SortState* GetSort(const ParserState& state) {
  return static_cast<const SortState*>(state.transition_state());
}

}  // namespace

int SpanRightmostFeatureLocator::GetFocus(const WorkspaceSet&, const ParserState& state,
                                          int focus) const {
  // -2 is the parser state's no-token value, returned for the root, a missing token or a missing
  // sort state.
  if (!InSentence(state, focus) || GetSort(state) == nullptr) return -2;
  return GetSort(state)->ChainTail(focus);
}

int PrecedesFeatureLocator::GetFocus(const WorkspaceSet&, const ParserState& state,
                                     int focus) const {
  if (!InSentence(state, focus) || GetSort(state) == nullptr) return -2;
  return GetSort(state)->ChainPrevious(focus);
}

int FollowsFeatureLocator::GetFocus(const WorkspaceSet&, const ParserState& state,
                                    int focus) const {
  if (!InSentence(state, focus) || GetSort(state) == nullptr) return -2;
  return GetSort(state)->ChainNext(focus);
}

// The registered argument is the offset passed to SortState::Input. Unlike the index locators, a
// missing sort state here is logged.
int SortInputFeatureLocator::GetFocus(const WorkspaceSet&, const ParserState& state) const {
  if (GetSort(state) == nullptr) {
    LOG(ERROR) << "No transition_state set in the parser state";
    return -2;
  }
  return GetSort(state)->Input(argument());
}

bool HasSwappedWhileSortingFeatureFunction::Init(TaskContext* context) {
  // Two values, FALSE and TRUE, which Compute returns as 0 and 1.
  set_feature_type(new BinaryFeatureType(Name(), "FALSE", "TRUE"));
  return true;
}

FeatureValue HasSwappedWhileSortingFeatureFunction::Compute(const WorkspaceSet&,
                                                            const ParserState& state,
                                                            int focus) const {
  if (!InSentence(state, focus) || GetSort(state) == nullptr) return -1;
  return GetSort(state)->HasSwapped(focus) ? 1 : 0;
}

bool ParserHashedWordFeatureFunction::Init(TaskContext* context) {
  // The default of 0 is rejected, so the parameter has to be set.
  dimension_ = context->GetIntParameter("hashed_word_dimension", 0);
  if (dimension_ <= 0) {
    LOG(ERROR) << "hashed-word needs a positive hashed_word_dimension, not " << dimension_;
    return false;
  }
  set_feature_type(new NumericFeatureType(Name(), dimension_));
  return true;
}

FeatureValue ParserHashedWordFeatureFunction::Compute(const WorkspaceSet&,
                                                      const ParserState& state,
                                                      int focus) const {
  if (!InSentence(state, focus)) return -1;
  const std::string& word = state.sentence()->token(focus).word();
  // The value lies in [0, dimension_); e.g. a hash of 123456 with dimension 1000 gives 456.
  return FeatureHash32(word.data(), word.size(), kHashedWordSeed) %
         static_cast<uint32_t>(dimension_);
}

bool ParserTagFeatureFunction::Init(TaskContext* context) {
  const DataView tag_map_bytes = GetInputData(*context, "tag-map");
  if (tag_map_bytes.data() == nullptr) {
    LOG(ERROR) << "Unable to find tag-map TaskInput data";
    return false;
  }
  std::vector<std::string> pos_tags;
  if (!ReadTerms(tag_map_bytes.view(), &pos_tags)) {
    LOG(ERROR) << "Problem parsing term frequency map for tags";
    return false;
  }
  tag_ids_.clear();
  // Ids follow the map's order. A repeated tag overwrites its earlier id, so tag_ids_ can end up
  // smaller than the list.
  for (size_t k = 0; k < pos_tags.size(); ++k) tag_ids_[pos_tags[k]] = static_cast<int32_t>(k);
  // With tags {NN, VB}, the ids are 0 and 1, unknown is 2, outside is 3 and the domain size is 4.
  unknown_value_ = static_cast<int32_t>(tag_ids_.size());
  outside_value_ = unknown_value_ + 1;
  // The domain covers every tag id plus the unknown and outside values.
  set_feature_type(new NumericFeatureType(Name(), static_cast<int64_t>(tag_ids_.size()) + 2));
  return true;
}

FeatureValue ParserTagFeatureFunction::Compute(const WorkspaceSet&, const ParserState& state,
                                               int focus) const {
  // The root and no-token positions use the outside value, which is distinct from the unknown-tag
  // value.
  if (!InSentence(state, focus)) return outside_value_;
  const auto it = tag_ids_.find(state.sentence()->token(focus).tag());
  // A tag map that lists a tag more than once gives later ids past the
  // feature's domain; like a missing tag, such an id counts as unknown.
  if (it == tag_ids_.end() || it->second > outside_value_) return unknown_value_;
  return it->second;
}

bool ApproxMapClusterFeatureFunction::Init(TaskContext* context) {
  // Defaults to 1. It is checked only after the input is found, so a missing input is reported
  // first.
  const int padding_factor = context->GetIntParameter("approx_map_padding_factor", 1);
  const DataView bytes = GetInputData(*context, "approx-map-clusters");
  if (bytes.data() == nullptr) {
    LOG(ERROR) << "Unable to find approx-map-clusters TaskInput data";
    return false;
  }
  if (padding_factor <= 0) {
    LOG(ERROR) << "approx_map_padding_factor must be positive, not " << padding_factor;
    return false;
  }
  uint64_t loaded = 0;
  map_ = nlp::ApproxMap::CreateFromMemory(bytes.data(), bytes.size(), &loaded, padding_factor);
  // Init fails here, so Compute only ever runs with a loaded map.
  if (map_ == nullptr) {
    LOG(ERROR) << "Unable to load the approx-map-clusters map";
    return false;
  }
  // Values 0 to num_values_ - 1 are cluster ids, num_values_ marks a word that is unknown or out
  // of range, and num_values_ + 1 marks a position outside the sentence.
  num_values_ = static_cast<int64_t>(map_->value_table().num_values());
  set_feature_type(new NumericFeatureType(Name(), num_values_ + 2));
  return true;
}

FeatureValue ApproxMapClusterFeatureFunction::Compute(const WorkspaceSet&,
                                                      const ParserState& state,
                                                      int focus) const {
  if (!InSentence(state, focus)) return num_values_ + 1;
  long long value = 0;
  if (!map_->Find(state.sentence()->token(focus).word(), &value)) return num_values_;
  // Ids outside the feature's domain would index past the embedding rows.
  if (value < 0 || value >= num_values_) return num_values_;
  return static_cast<int32_t>(value);
}

// Locators and per-token functions register as ParserIndexFeature, which takes a focus.
// "sort-input" registers as ParserFeature, whose GetFocus takes no focus.
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "span-rightmost", SpanRightmostFeatureLocator);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "precedes", PrecedesFeatureLocator);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "follows", FollowsFeatureLocator);
LV_TOVI_REGISTER_CLASS(ParserFeature, "sort-input", SortInputFeatureLocator);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "has-swapped-while-sorting",
                       HasSwappedWhileSortingFeatureFunction);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "hashed-word", ParserHashedWordFeatureFunction);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "no-vendrit-tag", ParserTagFeatureFunction);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "approx-map-cluster", ApproxMapClusterFeatureFunction);

}  // namespace mobile
}  // namespace nlp_tovi
