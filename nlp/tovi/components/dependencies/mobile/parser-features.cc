/*
 * Implements the offset locator, which moves a parser focus by its argument within [kRoot,
 * NumTokens()), and the token function, which hands the state's sentence and focus to nested
 * sentence features; then registers "input" and "stack" in the parser family and "offset" and
 * "token" in the parser+index family.
 */
#include "nlp/tovi/components/dependencies/mobile/parser-features.h"

namespace nlp_tovi {
namespace mobile {

int OffsetFeatureLocator::GetFocus(const WorkspaceSet& workspaces, const ParserState& state,
                                   int focus) const {
  const int n = state.NumTokens();
  // An input focus already outside the range stays invalid rather than being moved back inside.
  if (focus < ParserState::kRoot || focus >= n) return ParserState::kNoToken;
  // Summed in 64 bits so a large argument cannot overflow int. With 4 tokens and argument 1: focus
  // 2 gives 3, focus 3 gives 4 and thus kNoToken, root -1 gives 0.
  const int64_t moved = static_cast<int64_t>(focus) + argument();
  if (moved < ParserState::kRoot || moved >= n) return ParserState::kNoToken;
  return static_cast<int>(moved);
}

void ParserTokenFeatureFunction::Preprocess(WorkspaceSet* workspaces, ParserState* state) const {
  // Nested functions preprocess the sentence, not the parser state.
  for (const auto& function : nested_) function->Preprocess(workspaces, state->sentence());
}

void ParserTokenFeatureFunction::Evaluate(const WorkspaceSet& workspaces, const ParserState& state,
                                          int focus, FeatureVector* result) const {
  // Each nested function appends its values for the same focus to the one result.
  for (const auto& function : nested_) {
    function->Evaluate(workspaces, *state.sentence(), focus, result);
  }
}

FeatureValue ParserTokenFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                                 const ParserState& state, int focus) const {
  // Only the first nested function's value is returned; -1 when there are none.
  if (nested_.empty()) return -1;
  return nested_[0]->Compute(workspaces, *state.sentence(), focus);
}

LV_TOVI_REGISTER_CLASS(ParserFeature, "input", InputParserLocator);
LV_TOVI_REGISTER_CLASS(ParserFeature, "stack", StackParserLocator);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "offset", OffsetFeatureLocator);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "token", ParserTokenFeatureFunction);

}  // namespace mobile
}  // namespace nlp_tovi
