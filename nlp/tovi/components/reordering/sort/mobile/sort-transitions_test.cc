/*
 * Tests the sort system through its "sort" registry entry. It checks one fixed action sequence
 * step by step, empty and one-token sentences including fatal actions, gold actions on a
 * four-token sentence, and the order writer on its own.
 */
#include "nlp/tovi/components/reordering/sort/mobile/sort-transitions.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/reordering/mobile/reordering-data-utils.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-state.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using Action = SortTransitionSystem::Action;

// Only words are set; no gold reordering is attached.
Sentence Words(const std::vector<std::string>& words) {
  Sentence sentence;
  for (const std::string& word : words) sentence.add_token()->set_word(word);
  return sentence;
}

std::vector<int> Ints(const google::protobuf::RepeatedField<int32_t>& field) {
  return std::vector<int>(field.begin(), field.end());
}

class SortTransitionsTest : public ::testing::Test {
 protected:
  std::unique_ptr<ParserTransitionSystem> system_{ParserTransitionSystem::Create("sort")};
};

// Trace: SH SH gives stack 0 1. SW returns 0 to the input as swapped, leaving stack [1] and input
// 0 2. SH puts 0 over 1, AP makes chain y x, and SH then AP add z, giving order 1 0 2.
TEST_F(SortTransitionsTest, SequenceBuildsTheChainAndWritesTheResult) {
  ASSERT_NE(system_, nullptr);
  Sentence sentence = Words({"x", "y", "z"});
  ParserState state(&sentence, system_->NewState(false));
  const SortState& ss = SortTransitionSystem::GetSortState(state);
  const std::vector<Action> actions = {
      Action::SHIFT, Action::SHIFT, Action::SWAP, Action::SHIFT,
      Action::APPEND, Action::SHIFT, Action::APPEND};
  for (size_t i = 0; i < actions.size(); ++i) {
    ASSERT_FALSE(system_->IsFinal(state)) << i;
    ASSERT_TRUE(system_->IsAllowed(actions[i], state)) << i;
    system_->Perform(actions[i], &state);
    if (i == 2) {
      EXPECT_EQ(state.StackSize(), 1);
      EXPECT_EQ(ss.NextInput(), 0);
      EXPECT_TRUE(ss.HasSwapped(0));
      EXPECT_EQ(ss.Input(1), 2);
      EXPECT_EQ(ss.ToString(state), "[ [y]x z");
    }
    if (i == 3) {
      // 1 0 on the stack: their heads are out of sentence order.
      EXPECT_FALSE(system_->IsAllowed(Action::SWAP, state));
    }
  }
  EXPECT_TRUE(system_->IsFinal(state));
  EXPECT_EQ(system_->DefaultAction(state), Action::NO_ACTION);
  EXPECT_TRUE(system_->IsAllowed(Action::NO_ACTION, state));
  EXPECT_FALSE(system_->IsAllowed(Action::SHIFT, state));
  EXPECT_FALSE(system_->IsAllowed(Action::APPEND, state));
  EXPECT_EQ(ss.ToString(state), "[ [y x z]");
  EXPECT_EQ(ss.ChainTail(1), 2);
  ss.WriteResult(state, false, &sentence);
  const ReorderingForSentence& result = sentence.GetExtension(ReorderingForSentence::reordering);
  EXPECT_EQ(Ints(result.predicted_order()), std::vector<int>({1, 0, 2}));
  // Positions are the inverse of the order; this permutation is its own inverse.
  EXPECT_EQ(Ints(result.reordered_position()), std::vector<int>({1, 0, 2}));
  ASSERT_EQ(result.predicted_reordered_text_size(), 1);
  EXPECT_EQ(result.predicted_reordered_text(0), "y x z");
}

TEST_F(SortTransitionsTest, EmptyAndSingleSentences) {
  Sentence empty;
  ParserState empty_state(&empty, system_->NewState(false));
  EXPECT_TRUE(system_->IsFinal(empty_state));
  // With no tokens the state is final at once, and the writer still emits one empty text.
  SortTransitionSystem::GetSortState(empty_state).WriteResult(empty_state, false, &empty);
  const ReorderingForSentence& result = empty.GetExtension(ReorderingForSentence::reordering);
  EXPECT_EQ(result.predicted_order_size(), 0);
  EXPECT_EQ(result.reordered_position_size(), 0);
  ASSERT_EQ(result.predicted_reordered_text_size(), 1);
  EXPECT_EQ(result.predicted_reordered_text(0), "");

  Sentence one = Words({"w"});
  ParserState state(&one, system_->NewState(false));
  EXPECT_TRUE(system_->IsDeterministic(state));
  // The default here is SHIFT, which also advances the parser cursor to 1.
  system_->Perform(system_->DefaultAction(state), &state);
  EXPECT_TRUE(system_->IsFinal(state));
  EXPECT_EQ(state.Next(), 1);
  // Any unknown action value is named "NO".
  EXPECT_EQ(system_->ActionName(7, state), "NO");
  EXPECT_DEATH(system_->Perform(Action::SWAP, &state), "state->StackSize\\(\\) >= 2");
  EXPECT_DEATH(system_->Perform(Action::SHIFT, &state), "!ss->EndOfInput\\(\\)");
}

// Gold trace: SH SH AP joins a b. SH SH AP joins c d. SW sends a back, because c precedes a and
// input is empty. SH AP then puts a b after c d, giving c d a b.
TEST_F(SortTransitionsTest, GoldActionsReachTheGoldOrder) {
  Sentence sentence = Words({"a", "b", "c", "d"});
  auto* gold = sentence.MutableExtension(ReorderingForSentence::reordering);
  for (int position : {2, 3, 0, 1}) gold->add_reordered_position(position);
  ParserState state(&sentence, system_->NewState(true));
  // The step cap turns a non-ending gold sequence into a failure instead of a hang.
  for (int steps = 0; !system_->IsFinal(state) && steps < 100; ++steps) {
    const ParserAction action = system_->GoldAction(state);
    ASSERT_TRUE(system_->IsAllowed(action, state)) << system_->ActionName(action, state);
    system_->Perform(action, &state);
  }
  ASSERT_TRUE(system_->IsFinal(state));
  EXPECT_EQ(SortTransitionSystem::GetSortState(state).PredictedOrder(),
            std::vector<int>({2, 3, 0, 1}));
}

TEST(ReorderingDataUtilsTest, WritesOrderAndInverseReplacingOldValues) {
  Sentence sentence = Words({"x", "y", "z"});
  auto* reordering = sentence.MutableExtension(ReorderingForSentence::reordering);
  // A stale entry that the writer must replace.
  reordering->add_predicted_order(9);
  reordering->add_extra_texts_a("kept");
  // Order 2 0 1 puts token 2 first, so the positions are token 0 at 1, token 1 at 2 and token 2 at
  // 0.
  WritePredictedOrder({2, 0, 1}, &sentence);
  EXPECT_EQ(Ints(reordering->predicted_order()), std::vector<int>({2, 0, 1}));
  EXPECT_EQ(Ints(reordering->reordered_position()), std::vector<int>({1, 2, 0}));
  EXPECT_EQ(reordering->predicted_reordered_text(0), "z x y");
  EXPECT_EQ(reordering->extra_texts_a(0), "kept");
  // An order whose size differs from the token count is fatal.
  EXPECT_DEATH(WritePredictedOrder({0, 1}, &sentence), "predicted_order.size\\(\\)");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
