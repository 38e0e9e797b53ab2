// Transition systems over parser states: the family "transition system".
// A system defines the actions on a ParserState (and its transition state),
// which of them are allowed, the default and the gold action. Systems hold
// no state and may be shared between threads.
#ifndef NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_TRANSITIONS_H_
#define NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_TRANSITIONS_H_

#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/fel/task-context.h"
#include "nlp/tovi/components/common/mobile/registry.h"
#include "nlp/tovi/components/dependencies/mobile/parser_state.h"

namespace nlp_tovi {
namespace mobile {

using ParserAction = int;

class ParserTransitionSystem : public RegisterableClass<ParserTransitionSystem> {
 public:
  ~ParserTransitionSystem() override = default;

  virtual void Setup(TaskContext* context) {}
  virtual void Init(TaskContext* context) {}
  virtual int NumActionTypes() const = 0;
  virtual int NumActions(int num_labels) const = 0;
  virtual ParserAction DefaultAction(const ParserState& state) const = 0;
  virtual ParserAction GoldAction(const ParserState& state) const = 0;
  virtual void GoldActions(const ParserState& state, std::vector<ParserAction>* actions) const {
    actions->push_back(GoldAction(state));
  }
  virtual bool IsAllowed(ParserAction action, const ParserState& state) const = 0;
  virtual void Perform(ParserAction action, ParserState* state) const = 0;
  virtual bool IsDeterministic(const ParserState& state) const = 0;
  virtual bool IsFinal(const ParserState& state) const = 0;
  virtual std::string ActionName(ParserAction action, const ParserState& state) const = 0;
  // A new transition state (owned by the caller).
  virtual ParserTransitionState* NewState(bool training_mode) const = 0;
};

LV_TOVI_DECLARE_CLASS_REGISTRY(ParserTransitionSystem);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_TRANSITIONS_H_
