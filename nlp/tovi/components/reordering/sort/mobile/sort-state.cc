/*
 * Keeps the sort system's per-sentence bookkeeping: an input read from the back of a vector, and
 * doubly linked chains of ordered tokens whose current tail is kept only at each chain's head.
 * Init must run first. The transition system then shifts and swaps tokens, links chains with
 * AppendChain and, in training, consults gold positions.
 */
#include "nlp/tovi/components/reordering/sort/mobile/sort-state.h"

#include <algorithm>

#include "base/logging.h"
#include "nlp/tovi/components/reordering/mobile/reordering-data-utils.h"

namespace nlp_tovi {
namespace mobile {

// Each token starts as its own one-token chain, unlinked and unswapped.
void SortState::Init(ParserState* state) {
  const int n = state->NumTokens();
  const Sentence& sentence = *state->sentence();
  if (training_mode_) {
    const ReorderingForSentence& reordering =
        sentence.GetExtension(ReorderingForSentence::reordering);
    // Gold entries beyond n are ignored; having fewer than n is fatal.
    CHECK_GE(reordering.reordered_position_size(), n);
    gold_positions_.assign(reordering.reordered_position().begin(),
                           reordering.reordered_position().begin() + n);
  }
  for (int i = 0; i < n; ++i) state->SetHeadAndLabel(i, sentence.token(i).head(), 0);
  swapped_.assign(n, false);
  chain_tail_.resize(n);
  for (int i = 0; i < n; ++i) chain_tail_[i] = i;
  chain_previous_.assign(n, kNone);
  chain_next_.assign(n, kNone);
  input_.clear();
  // The reverse fill puts token 0 at the back: for three tokens input_ is {2, 1, 0}.
  for (int i = n - 1; i >= 0; --i) input_.push_back(i);
}

int SortState::PopInput() {
  if (input_.empty()) return kNone;
  const int token = input_.back();
  input_.pop_back();
  return token;
}

void SortState::PushInputFront(int token) {
  swapped_[token] = true;
  input_.push_back(token);
}

int SortState::Input(int i) const {
  if (i < 0 || i >= InputSize()) return kNone;
  // Input(0) is the back: with input_ {2, 0}, Input(1) is 2.
  return input_[input_.size() - 1 - i];
}

void SortState::AppendChain(int head, int tail_head) {
  const int tail = chain_tail_[head];
  chain_previous_[tail_head] = tail;
  chain_next_[tail] = tail_head;
  // The appended chain's own tail entry goes stale; only the tails of heads are read.
  chain_tail_[head] = chain_tail_[tail_head];
}

bool SortState::GoldPrecedes(int a, int b) const {
  CHECK(a >= 0 && b >= 0) << "idx1 >= 0 && idx2 >= 0 " << a << " " << b;
  // A token without a gold position precedes everything, and any placed token precedes one
  // without.
  if (gold_positions_[a] < 0) return true;
  return gold_positions_[a] < gold_positions_[b] || gold_positions_[b] < 0;
}

bool SortState::HasGoldTokenBetween(const ParserState& state, int a, int b) const {
  // Tokens inside chains are never searched, only stack entries and input tokens.
  if (gold_positions_[a] < 0 || gold_positions_[b] < 0) return false;
  auto between = [&](int k) {
    return k != a && k != b && k >= 0 && gold_positions_[k] >= 0 && GoldPrecedes(a, k) &&
           GoldPrecedes(k, b);
  };
  for (int i = 0; i < state.StackSize(); ++i) {
    if (between(state.Stack(i))) return true;
  }
  for (int i = 0; i < InputSize(); ++i) {
    if (between(Input(i))) return true;
  }
  return false;
}

bool SortState::IsTokenCorrect(const ParserState& state, int token) const {
  const int previous = chain_previous_[token];
  if (previous == kNone) return gold_positions_[token] == 0;
  return gold_positions_[token] == gold_positions_[previous] + 1;
}

std::vector<int> SortState::PredictedOrder() const {
  int start = kNone;
  for (int i = 0; i < static_cast<int>(chain_previous_.size()); ++i) {
    // The last unlinked index wins; in a final state that is the single head. An empty sentence
    // keeps kNone and yields an empty order.
    if (chain_previous_[i] == kNone) start = chain_tail_[i];
  }
  std::vector<int> order;
  // For example, prev[2]=0 and prev[0]=1 walk 2 0 1 from tail 2, which reverses to 1 0 2.
  for (int token = start; token != kNone; token = chain_previous_[token]) {
    order.push_back(token);
    // A cycle cannot arise from the actions; stop rather than loop.
    if (order.size() > chain_previous_.size()) break;
  }
  std::reverse(order.begin(), order.end());
  return order;
}

void SortState::WriteResult(const ParserState& state, bool unused, Sentence* sentence) const {
  WritePredictedOrder(PredictedOrder(), sentence);
}

std::string SortState::InputText(const ParserState& state) const {
  std::string text;
  for (int i = 0; i < InputSize(); ++i) {
    const int token = Input(i);
    if (i > 0) text += ' ';
    if (token < state.NumTokens()) text += state.sentence()->token(token).word();
  }
  return text;
}

std::string SortState::ToString(const ParserState& state) const {
  std::string text = "[";
  for (int i = state.StackSize() - 1; i >= 0; --i) {
    text += " [";
    bool first = true;
    // The bottom entry comes first and each chain is printed forward. The input text follows the
    // last "]" directly, as in "[ [y]x z".
    for (int token = state.Stack(i); token >= 0; token = chain_next_[token]) {
      if (!first) text += ' ';
      first = false;
      text += state.sentence()->token(token).word();
    }
    text += "]";
  }
  return text + InputText(state);
}

}  // namespace mobile
}  // namespace nlp_tovi
