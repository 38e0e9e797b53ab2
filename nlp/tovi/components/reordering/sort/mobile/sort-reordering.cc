/*
 * Builds a sort reordering model over a caller's memory image and uses it to reorder word lists.
 * The constructor turns the options into an address and a size. Load then builds the task context,
 * tagger, network parameters, network, transition system and feature extractor in that order,
 * stopping at the first failure with one ERROR; only full success sets valid_. Reorder either
 * returns the identity order or runs the transition system to its final state with network-chosen
 * actions, then reads the order and text back from the sentence.
 */
#include "nlp/tovi/components/reordering/sort/mobile/sort-reordering.h"

#include <cmath>
#include <limits>

#include "absl/strings/numbers.h"
#include "absl/strings/str_join.h"
#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"
#include "nlp/tovi/components/common/mobile/pointer-encoding.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-state.h"

namespace nlp_tovi {
namespace mobile {
namespace {

constexpr char kModelName[] = "sort-reordering";

}  // namespace

SortReordering::SortReordering(const std::vector<std::pair<std::string, std::string>>& options) {
  void* model_data_address = nullptr;
  int64_t model_data_size = 0;
  // Options are read in order, so a repeated key keeps its last value; any unknown key is fatal.
  for (const auto& [key, value] : options) {
    if (key == "model_data_address") {
      CHECK(SimpleAtop(value, &model_data_address))
          << "Unable to parse model_data_address from \"" << TextForLog(value) << "\"";
    } else if (key == "model_data_size") {
      CHECK(absl::SimpleAtoi(value, &model_data_size))
          << "Unable to parse model_data_size from \"" << TextForLog(value) << "\"";
    } else {
      LOG(FATAL) << "Unknown option: " << TextForLog(key);
    }
  }
  CHECK(model_data_address) << "No model_data_address";
  CHECK(model_data_size > 0) << "Missing / incorrect model_data_size: " << model_data_size;
  // Faults in the image's contents never abort; they only leave valid_ false.
  valid_ = Load(static_cast<const char*>(model_data_address), model_data_size);
  if (valid_) LOG(INFO) << "Successfully constructed valid SortReordering object";
}

SortReordering::~SortReordering() = default;

bool SortReordering::Load(const char* data, int64_t size) {
  // Checked before any context is built, so a size such as 4294967296 (2^32) is refused without
  // reading the buffer.
  if (static_cast<uint64_t>(size) > std::numeric_limits<uint32_t>::max()) {
    LOG(ERROR) << "Model of " << size << " bytes is larger than a 32-bit byte count";
    return false;
  }
  context_ = std::make_unique<ModelTaskContext>(kModelName, data, static_cast<size_t>(size));
  tagger_ = std::make_unique<SimplePosTagger>(context_.get());

  const DataView network_bytes = GetInputData(*context_, "network");
  if (network_bytes.data() == nullptr) {
    LOG(ERROR) << "Unable to find network TaskInput bytes";
    return false;
  }
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  // ParseFromArray takes an int length, so larger inputs are refused before the cast.
  if (network_bytes.size() > static_cast<size_t>(INT32_MAX) ||
      !proto->ParseFromArray(network_bytes.data(), static_cast<int>(network_bytes.size()))) {
    LOG(ERROR) << "Unable to parse EmbeddingNetworkProto for network.";
    return false;
  }
  auto params = std::make_unique<EmbeddingNetworkParamsFromProto>(std::move(proto));
  if (!params->is_valid()) {
    LOG(ERROR) << "Unable to create EmbeddingNetworkParamsFromProto " << "for reordering";
    return false;
  }
  params_ = std::move(params);
  std::string error;
  network_ = EmbeddingNetwork::CreateValidated(params_.get(), &error);
  if (network_ == nullptr) {
    LOG(ERROR) << "Invalid reordering network: " << error;
    return false;
  }
  transition_system_.reset(ParserTransitionSystem::Create("sort"));
  if (transition_system_ == nullptr) return false;
  if (!extractor_.Setup(context_.get())) {
    LOG(ERROR) << "Unable to Setup()";
    return false;
  }
  if (!extractor_.Init(context_.get())) {
    LOG(ERROR) << "Unable to Init()";
    return false;
  }
  // Fills the registry that each Reorder call uses to reset its workspaces.
  extractor_.RequestWorkspaces(&workspace_registry_);
  // Runs after Init, when the feature domains are known, and refuses a network whose embedding
  // inputs do not fit those domains.
  if (!ValidateNetworkInputs(extractor_, *params_, &error)) {
    LOG(ERROR) << "Reordering network does not fit its features: " << error;
    return false;
  }
  return true;
}

ParserAction SortReordering::ChooseAction(const WorkspaceSet& workspaces,
                                          const ParserState& state) const {
  // Holds one feature vector per embedding space.
  std::vector<FeatureVector> features(extractor_.NumEmbeddings());
  extractor_.FillFeatures(workspaces, state, &features);
  std::vector<float> scores;
  network_->ComputeFinalScores(features, &scores);
  ParserAction best = -1;
  float best_score = -std::numeric_limits<float>::infinity();
  const int num_actions = transition_system_->NumActions(0);
  // Only indices that are both actions and scores are examined. The strict comparison keeps the
  // lower index on ties and never lets -infinity or NaN win, since both compare false against the
  // -infinity start. For example, with scores 0, 5, 5 and actions 1 and 2 allowed, action 1 wins.
  for (int action = 0; action < num_actions && action < static_cast<int>(scores.size());
       ++action) {
    if (scores[action] > best_score && transition_system_->IsAllowed(action, state)) {
      best = action;
      best_score = scores[action];
    }
  }
  return best;
}

std::string SortReordering::Reorder(int32_t nbest, const std::vector<absl::string_view>& words,
                                    std::vector<std::vector<int32_t>>* orders,
                                    std::vector<int64_t>* values) {
  orders->clear();
  values->clear();
  // For the input a b #c the fallback gives order 0 1 2, text a b #c, and one zero value per word
  // (three here), unlike the single zero of a valid run.
  if (!valid_) {
    std::vector<int32_t> identity(words.size());
    for (size_t i = 0; i < words.size(); ++i) identity[i] = static_cast<int32_t>(i);
    orders->push_back(std::move(identity));
    values->assign(words.size(), 0);
    return absl::StrJoin(words, " ");
  }
  Sentence sentence;
  for (absl::string_view word : words) sentence.add_token()->set_word(std::string(word));
  if (tagger_ != nullptr) tagger_->Tag(&sentence);
  WorkspaceSet workspaces;
  // A fresh set per sentence, shaped by the registry that Load filled.
  workspaces.Reset(workspace_registry_);
  ParserState state(&sentence, new SortState(false));
  // Fills the workspaces before the first feature is extracted.
  extractor_.Preprocess(&workspaces, &state);
  bool reported = false;
  // Swaps only ever put two chain heads out of sentence order, so a run takes
  // at most about n * n steps; past a generous bound only default actions
  // are taken, which finish the run in at most 2n more steps.
  const int64_t n = static_cast<int64_t>(words.size());
  const int64_t max_chosen_steps = 4 * n * n + 4 * n + 8;
  int64_t steps = 0;
  while (!transition_system_->IsFinal(state)) {
    // Deterministic states take the default action without counting a step, because the
    // short-circuit skips the increment. Only counted steps are limited: for three words the limit
    // is 4*9 + 4*3 + 8 = 56.
    const bool choose = !transition_system_->IsDeterministic(state) && ++steps <= max_chosen_steps;
    ParserAction action =
        choose ? ChooseAction(workspaces, state) : transition_system_->DefaultAction(state);
    // ChooseAction returns -1 when every allowed score is -infinity or NaN.
    if (action < 0) {
      // No allowed action scored above -infinity: the default action keeps
      // the run finite (reported once per sentence).
      if (!reported) {
        LOG(ERROR) << "No allowed action scores above -infinity; taking the default action";
      }
      reported = true;
      action = transition_system_->DefaultAction(state);
    }
    transition_system_->Perform(action, &state);
  }
  // WriteResult stores the order and the text in the sentence's ReorderingForSentence extension,
  // which is read back below.
  static_cast<const SortState*>(state.transition_state())->WriteResult(state, false, &sentence);
  const ReorderingForSentence& reordering =
      sentence.GetExtension(ReorderingForSentence::reordering);
  orders->emplace_back(reordering.predicted_order().begin(), reordering.predicted_order().end());
  values->push_back(0);
  // A missing text is fatal rather than a fallback.
  CHECK(reordering.predicted_reordered_text_size() >= 1)
      << "reordering.predicted_reordered_text_size() >= 1";
  return reordering.predicted_reordered_text(0);
}

}  // namespace mobile
}  // namespace nlp_tovi
