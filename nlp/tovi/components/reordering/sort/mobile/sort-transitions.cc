/*
 * Implements the sort actions over a parser state whose transition state is a SortState. IsAllowed
 * and IsFinal gate the actions. Perform moves tokens between the SortState input and the parser
 * stack and links chains. DefaultAction gives a fixed fallback, and GoldAction picks actions from
 * gold positions in training.
 */
#include "nlp/tovi/components/reordering/sort/mobile/sort-transitions.h"

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {

LV_TOVI_REGISTER_CLASS(ParserTransitionSystem, "sort", SortTransitionSystem);

const SortState& SortTransitionSystem::GetSortState(const ParserState& state) {
  CHECK(state.transition_state() != nullptr);
  // The cast assumes the transition state was made by NewState.
  return *static_cast<const SortState*>(state.transition_state());
}

SortState* SortTransitionSystem::MutableSortState(ParserState* state) {
  CHECK(state->transition_state() != nullptr);
  return static_cast<SortState*>(state->transition_state());
}

bool SortTransitionSystem::IsFinal(const ParserState& state) const {
  return GetSortState(state).EndOfInput() && state.StackSize() < 2;
}

bool SortTransitionSystem::IsDeterministic(const ParserState& state) const {
  // With at most one stack entry, SHIFT is the only action that can be allowed.
  return state.StackSize() <= 1 || IsFinal(state);
}

bool SortTransitionSystem::IsAllowed(ParserAction action, const ParserState& state) const {
  switch (action) {
    case APPEND:
      return state.StackSize() > 1;
    case SWAP:
      // The second entry must have the lower token index, so a swapped pair, once shifted back,
      // cannot be swapped again.
      return state.StackSize() >= 2 && state.Stack(1) < state.Stack(0);
    case SHIFT:
      return !GetSortState(state).EndOfInput();
    default:
      return IsFinal(state);
  }
}

// Shifts all input, then appends down the stack, which rebuilds sentence order: stack 0 1 2 gives
// chain 1 2, then 0 1 2.
ParserAction SortTransitionSystem::DefaultAction(const ParserState& state) const {
  if (IsFinal(state)) return NO_ACTION;
  if (!GetSortState(state).EndOfInput()) return SHIFT;
  if (state.StackSize() < 2) return SHIFT;
  return APPEND;
}

ParserAction SortTransitionSystem::GoldAction(const ParserState& state) const {
  if (IsFinal(state)) return NO_ACTION;
  if (state.StackSize() < 2) return SHIFT;
  const SortState& ss = GetSortState(state);
  const int s0 = state.Stack(0);
  // A top without a gold position is appended to the chain below it.
  if (ss.GoldPosition(s0) < 0) return APPEND;
  const int s1 = state.Stack(1);
  // A second entry without a gold position goes back to the input.
  if (ss.GoldPosition(s1) < 0) return SWAP;
  if (ss.GoldPrecedes(s1, s0) && !ss.HasGoldTokenBetween(state, s1, s0)) return APPEND;
  if (!ss.EndOfInput()) {
    const int top = state.Top();
    const int next = ss.NextInput();
    // Shift when the next input belongs right after the top in gold order, with no stack or input
    // token between them.
    if (ss.GoldPrecedes(top, next) && !ss.HasGoldTokenBetween(state, top, next)) return SHIFT;
  }
  return ss.GoldPrecedes(s0, s1) ? SWAP : SHIFT;
}

std::string SortTransitionSystem::ActionName(ParserAction action, const ParserState& state) const {
  switch (action) {
    case SHIFT:
      return "SH";
    case SWAP:
      return "SW";
    case APPEND:
      return "AP";
    default:
      return "NO";
  }
}

void SortTransitionSystem::Perform(ParserAction action, ParserState* state) const {
  SortState* ss = MutableSortState(state);
  VLOG(1) << "Input buffer: " << ss->InputText(*state);
  VLOG(1) << "About to perform action: " << ActionName(action, *state);
  switch (action) {
    case APPEND: {
      CHECK_GE(state->StackSize(), 2);
      const int s0 = state->Pop();
      ss->AppendChain(state->Top(), s0);
      break;
    }
    case SWAP: {
      CHECK_GE(state->StackSize(), 2);
      CHECK_GT(state->Stack(0), state->Stack(1));
      const int s0 = state->Pop();
      const int s1 = state->Pop();
      state->Push(s0);
      // s1 keeps its chain links, so its whole chain returns to the input with it.
      ss->PushInputFront(s1);
      break;
    }
    case SHIFT: {
      CHECK(!ss->EndOfInput());
      // Advances the parser state's own cursor only when the token about to be shifted is the one
      // it points at; a one-token sentence ends with Next() at 1.
      if (ss->NextInput() == state->Next()) state->Advance();
      state->Push(ss->PopInput());
      break;
    }
    default:
      break;
  }
}

}  // namespace mobile
}  // namespace nlp_tovi
