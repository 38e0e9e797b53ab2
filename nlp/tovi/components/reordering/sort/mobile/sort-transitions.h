// The sort transition system ("sort" in the family "transition system").
// Actions: 0 SH moves the next input token onto the stack; 1 SW puts the
// second stack entry back at the front of the input (marked swapped; its
// chain travels with it), allowed only while the two top heads are in
// sentence order; 2 AP appends the top chain to the chain below it; 3 NO,
// allowed only in a final state (empty input, fewer than two stack
// entries). Performing a disallowed action is fatal.
#ifndef NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_TRANSITIONS_H_
#define NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_TRANSITIONS_H_

#include <string>

#include "nlp/tovi/components/dependencies/mobile/parser-transitions.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-state.h"

namespace nlp_tovi {
namespace mobile {

class SortTransitionSystem : public ParserTransitionSystem {
 public:
  enum Action : ParserAction { SHIFT = 0, SWAP = 1, APPEND = 2, NO_ACTION = 3 };

  int NumActionTypes() const override { return 4; }
  int NumActions(int num_labels) const override { return NumActionTypes(); }
  ParserAction DefaultAction(const ParserState& state) const override;
  ParserAction GoldAction(const ParserState& state) const override;
  bool IsAllowed(ParserAction action, const ParserState& state) const override;
  void Perform(ParserAction action, ParserState* state) const override;
  bool IsDeterministic(const ParserState& state) const override;
  bool IsFinal(const ParserState& state) const override;
  std::string ActionName(ParserAction action, const ParserState& state) const override;
  ParserTransitionState* NewState(bool training_mode) const override {
    return new SortState(training_mode);
  }

  // The sort state of a parser state (fatal without one).
  static const SortState& GetSortState(const ParserState& state);
  static SortState* MutableSortState(ParserState* state);
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_TRANSITIONS_H_
