// The state of a transition-based parser over a sentence: a stack of token
// indexes, the next unread token, the recorded heads and labels, and an owned
// transition state (the transition system's own data). Token indexes are
// 0-based; -1 stands for the root (before the first token), -2 for no token.
#ifndef NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_
#define NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_

#include <memory>
#include <vector>

#include "nlp/tovi/components/common/mobile/sentence.pb.h"

namespace nlp_tovi {
namespace mobile {

class ParserState;

// Data a transition system keeps with a parser state.
class ParserTransitionState {
 public:
  virtual ~ParserTransitionState() = default;
  // Called once by the ParserState constructor.
  virtual void Init(ParserState* state) = 0;
};

class ParserState {
 public:
  static constexpr int kRoot = -1;
  static constexpr int kNoToken = -2;

  // `sentence` is borrowed and must outlive the state; `transition_state`
  // (may be null) is owned and, when given, initialised with the new state.
  ParserState(Sentence* sentence, ParserTransitionState* transition_state);
  ~ParserState();
  ParserState(const ParserState&) = delete;
  ParserState& operator=(const ParserState&) = delete;

  int NumTokens() const { return num_tokens_; }

  // next + offset when it lies in [-1, NumTokens()), else -2.
  int Input(int offset) const;
  int Next() const { return next_; }
  void Advance() { ++next_; }

  void Push(int token) { stack_.push_back(token); }
  // The stack must not be empty.
  int Pop();
  int Top() const;
  int StackSize() const { return static_cast<int>(stack_.size()); }
  // The i-th entry from the top (0 = top); -2 outside the stack.
  int Stack(int i) const;

  void SetHeadAndLabel(int token, int head, int label);
  int Head(int token) const { return heads_[token]; }
  int Label(int token) const { return labels_[token]; }

  // -1 for the root, else the token's `head` field.
  int GoldHead(int token) const;
  // There is no label map: always 0 (logged at VLOG(1)).
  int GoldLabel(int token) const;

  Sentence* sentence() const { return sentence_; }
  // The token at index, or the root token for -1.
  const Token& GetToken(int index) const;
  ParserTransitionState* transition_state() const { return transition_state_.get(); }

 private:
  Token root_token_;
  Sentence* sentence_;
  int num_tokens_;
  // Owned from the start of construction, so a constructor that throws
  // frees it too.
  std::unique_ptr<ParserTransitionState> transition_state_;
  int next_ = 0;
  std::vector<int> stack_;
  std::vector<int> heads_;
  std::vector<int> labels_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_STATE_H_
