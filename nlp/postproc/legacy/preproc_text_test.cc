/*
 * Checks PreprocText through its public calls only: how FromString splits units and tokens, how
 * the flags steer ToString, that JoinSurfaces skips empty surfaces, neighbour lookup at both ends,
 * and that bad indices end the process with the expected messages. Surfaces collects a unit's
 * surfaces so that a whole unit can be compared in one step.
 */
#include "nlp/postproc/legacy/preproc_text.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

std::vector<std::string> Surfaces(const PreprocTextUnit& unit) {
  std::vector<std::string> out;
  for (int i = 0; i < unit.NTokens(); ++i) out.push_back(unit.GetToken(i).surface());
  return out;
}

TEST(PreprocTextTest, FromStringSplitsUnitsAtTabsAndTokensAtBlanks) {
  PreprocText text;
  // Even empty input gives one unit, because splitting keeps the single empty piece.
  text.FromString("");
  ASSERT_EQ(text.NUnits(), 1);
  EXPECT_EQ(text.GetUnit(0).NTokens(), 0);
  EXPECT_EQ(text.ToString(), "");

  // The empty middle unit still gets both newline separators in ToString.
  text.FromString("a\t\tb");
  ASSERT_EQ(text.NUnits(), 3);
  EXPECT_EQ(text.GetUnit(1).NTokens(), 0);
  EXPECT_EQ(text.ToString(), "a\n\nb");
  EXPECT_EQ(text.Join("_", "|"), "a||b");

  text.FromString("  a   b  ");
  ASSERT_EQ(text.NUnits(), 1);
  EXPECT_EQ(Surfaces(text.GetUnit(0)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(text.NTokens(), 2);
}

TEST(PreprocTextTest, JoinNormalizedFollowsTheFlags) {
  PreprocText text;
  // Token 1 writes nothing, so its attach flag alone decides whether "y" gets a blank.
  PreprocTextUnit* unit = text.AddUnitWithTokens({"x", "", "y"});
  unit->GetMutableToken(1)->set_attach_to_next_token(true);
  EXPECT_EQ(text.ToString(), "xy");
  unit->GetMutableToken(1)->set_attach_to_next_token(false);
  EXPECT_EQ(text.ToString(), "x y");

  // Output forms, not surfaces, reach the output.
  unit->GetMutableToken(0)->set_normalized("X");
  // Only the output form changes, so Join, which uses surfaces, still gives "x y".
  unit->GetMutableToken(2)->set_space_before(false);
  EXPECT_EQ(text.ToString(), "Xy");
  EXPECT_EQ(text.Join(" ", "\n"), "x y");

  unit->GetMutableToken(2)->set_space_before(true);
  unit->GetMutableToken(2)->set_zero_width_space_before(true);
  // With both flags set on "y", the blank is written before U+200B.
  EXPECT_EQ(text.ToString(), "X \xE2\x80\x8By");
  unit->GetMutableToken(2)->set_space_before(false);
  EXPECT_EQ(text.ToString(), "X\xE2\x80\x8By");

  // The first written token never gets a separator.
  PreprocText first;
  // The first token is empty, so "a" is the first one written and gets no U+200B even though its
  // flag is set.
  PreprocTextUnit* lone = first.AddUnitWithTokens({"", "a"});
  lone->GetMutableToken(1)->set_zero_width_space_before(true);
  EXPECT_EQ(first.ToString(), "a");
}

TEST(PreprocTextTest, JoinSurfacesSkipsEmptySurfaces) {
  PreprocText text;
  PreprocTextUnit* unit = text.AddUnitWithTokens({"", "a", "", "b"});
  EXPECT_EQ(JoinUnitTokens(*unit, "+"), "a+b");
  PreprocTextToken *prev, *cur, *next;
  // Index 0 has no previous token; index 3 is the last of four and has no next one.
  unit->GetTokenWithNeighbours(0, &prev, &cur, &next);
  EXPECT_EQ(prev, nullptr);
  EXPECT_EQ(next->surface(), "a");
  unit->GetTokenWithNeighbours(3, &prev, &cur, &next);
  EXPECT_EQ(cur->surface(), "b");
  EXPECT_EQ(next, nullptr);
}

TEST(PreprocTextDeathTest, OutOfRangeIndicesAreFatal) {
  PreprocText text;
  text.FromString("a\tb");
  // The text has two units, so the valid range reads 0..1; the parentheses are escaped for the
  // regex.
  EXPECT_DEATH(text.GetUnit(-1), "unit index -1 out of bounds \\(valid range: 0..1\\)");
  EXPECT_DEATH(text.GetUnit(2), "unit index 2 out of bounds \\(valid range: 0..1\\)");
  EXPECT_DEATH(text.GetUnit(0).GetToken(1), "Check failed: index < tokens_->size\\(\\) ");
  // -1 fails the same check as 1, because the cast to size_t wraps it to a huge value.
  EXPECT_DEATH(text.GetUnit(0).GetToken(-1), "Check failed: index < tokens_->size\\(\\) ");
}

}  // namespace
