/*
 * Implements the parser state's bookkeeping, all read from or written to the borrowed sentence.
 * The constructor sizes the head and label arrays to the token count and fills them with -1, then
 * hands the finished state to the transition state. Stack and input accessors return -2 for
 * positions they cannot reach, or CHECK-fail when the stack is empty. Gold lookups read the
 * sentence's own head fields.
 */
#include "nlp/tovi/components/dependencies/mobile/parser_state.h"

#include <cstdint>

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {

ParserState::ParserState(Sentence* sentence, ParserTransitionState* transition_state)
    : sentence_(sentence),
      num_tokens_(sentence->token_size()),
      transition_state_(transition_state),
      heads_(num_tokens_, -1),
      labels_(num_tokens_, -1) {
  // The stack can then hold every token plus one more entry without reallocating.
  stack_.reserve(num_tokens_ + 1);
  // Runs last, so Init sees the fully built stack, heads and labels.
  if (transition_state_ != nullptr) transition_state_->Init(this);
}

ParserState::~ParserState() = default;

int ParserState::Input(int offset) const {
  // Widened to 64 bits so next_ + offset cannot overflow; e.g. next_ = 2 with offset -3 gives -1
  // (the root), while offset -4 gives -2.
  const int64_t index = static_cast<int64_t>(next_) + offset;
  return (index >= kRoot && index < num_tokens_) ? static_cast<int>(index) : kNoToken;
}

int ParserState::Pop() {
  CHECK(!stack_.empty());
  const int top = stack_.back();
  stack_.pop_back();
  return top;
}

int ParserState::Top() const {
  CHECK(!stack_.empty());
  return stack_.back();
}

int ParserState::Stack(int i) const {
  if (i < 0 || i >= StackSize()) return kNoToken;
  // Entry 0 is the last pushed, so a stack {4, 7} gives Stack(0) = 7 and Stack(1) = 4.
  return stack_[stack_.size() - 1 - i];
}

void ParserState::SetHeadAndLabel(int token, int head, int label) {
  CHECK(token >= 0 && token < num_tokens_);
  heads_[token] = head;
  labels_[token] = label;
}

int ParserState::GoldHead(int token) const {
  if (token == kRoot) return kRoot;
  CHECK(token >= 0 && token < num_tokens_);
  return sentence_->token(token).head();
}

int ParserState::GoldLabel(int token) const {
  VLOG(1) << "Label map not yet implemented in parser state, returning default as the gold label";
  return 0;
}

const Token& ParserState::GetToken(int index) const {
  if (index == kRoot) return root_token_;
  CHECK(index >= 0 && index < num_tokens_);
  return sentence_->token(index);
}

}  // namespace mobile
}  // namespace nlp_tovi
