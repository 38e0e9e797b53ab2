// The transition state of the sort transition system: an input buffer (its
// last element is the next input token), per-token swapped flags and chains
// of tokens already put into order (each chain is headed by a token on the
// parser state's stack; only heads carry a current chain tail). Token
// indexes are 0-based; -2 stands for no token.
#ifndef NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_STATE_H_
#define NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_STATE_H_

#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/sentence.pb.h"
#include "nlp/tovi/components/dependencies/mobile/parser_state.h"

namespace nlp_tovi {
namespace mobile {

class SortState : public ParserTransitionState {
 public:
  static constexpr int kNone = -2;

  explicit SortState(bool training_mode) : training_mode_(training_mode) {}

  SortState* Clone() const { return new SortState(*this); }
  // Records heads (label 0), resets chains and flags and fills the input so
  // that token 0 comes next. In training mode reads the gold positions from
  // field 1 of the sentence's reordering extension (fatal when short).
  void Init(ParserState* state) override;
  // Reads the order out of the final chain and writes it into `sentence`.
  void WriteResult(const ParserState& state, bool unused, Sentence* sentence) const;
  bool IsTokenCorrect(const ParserState& state, int token) const;
  std::string ToString(const ParserState& state) const;

  bool EndOfInput() const { return input_.empty(); }
  int NextInput() const { return input_.empty() ? kNone : input_.back(); }
  int PopInput();
  void PushInputFront(int token);
  // The i-th input token from the next one; -2 outside the input.
  int Input(int i) const;
  int InputSize() const { return static_cast<int>(input_.size()); }
  bool HasSwapped(int token) const { return swapped_[token]; }

  int ChainTail(int token) const { return chain_tail_[token]; }
  int ChainPrevious(int token) const { return chain_previous_[token]; }
  int ChainNext(int token) const { return chain_next_[token]; }
  // Appends the chain headed by `tail_head` to the chain headed by `head`.
  void AppendChain(int head, int tail_head);

  int GoldPosition(int token) const { return gold_positions_[token]; }
  bool GoldPrecedes(int a, int b) const;
  bool HasGoldTokenBetween(const ParserState& state, int a, int b) const;

  // The predicted order: the chain of the last head, from head to tail.
  std::vector<int> PredictedOrder() const;
  // The words of the input from the next token on, separated by blanks.
  std::string InputText(const ParserState& state) const;

 private:
  std::vector<int> gold_positions_;
  std::vector<int> input_;
  std::vector<bool> swapped_;
  std::vector<int> chain_tail_;
  std::vector<int> chain_previous_;
  std::vector<int> chain_next_;
  bool training_mode_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_REORDERING_SORT_MOBILE_SORT_STATE_H_
