/*
 * Tests the token helpers and the component factory that the preprocessor builds its steps from.
 * Two throwaway component types are registered through the registration macro: one records the
 * option text it is initialised with, and one overrides nothing so that the default Process can be
 * shown to be fatal. The token tests pin the tab-separated debug form, the 100-token cap, blank
 * splitting and how SpliceTokens lays out offsets. The factory tests pin that one spec yields one
 * shared instance, found by its short name, and that an unknown type, an unknown short name or a
 * reused short name ends the process.
 */
#include "nlp/preproc/upp2/universal_preproc_component.h"

#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Records its option text; splits nothing.
class UniversalPreprocFactoryTestComponent : public UniversalPreprocComponent {
 public:
  // Keeps the text after the first ':' of the spec, so the factory test can check that "k=v"
  // arrives unchanged.
  void Init(const std::string& options) override { options_ = options; }
  void Process(int, const UniversalPreprocTokenList&, UniversalPreprocTokenList::const_iterator,
               std::vector<UniversalPreprocToken>*) const override {}
  std::string options_;
};

// Overrides nothing.
class UniversalPreprocFactoryTestBare : public UniversalPreprocComponent {};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocFactoryTestComponent)
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocFactoryTestBare)

namespace {

TEST(UniversalPreprocTokenTest, TextFormAndSpaceSplit) {
  EXPECT_EQ(TokenDebugString(UniversalPreprocToken("a", true, 3, 4)), "a\t3\t4\ttrue");
  std::vector<UniversalPreprocToken> tokens;
  // Runs of blanks and blanks at either end yield no empty token. Each piece gets offsets
  // 0..length of its own text, not its place in the input, which is why both tokens print "0\t1".
  AppendSpaceSplitTokens(" a  b ", &tokens);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(TokenDebugString(tokens[0]), "a\t0\t1\tfalse");
  EXPECT_EQ(TokenDebugString(tokens[1]), "b\t0\t1\tfalse");

  // With 101 tokens, the first 100 are printed and the 101st is replaced by " ...", so the string
  // ends with the hundredth token followed by the marker.
  std::vector<UniversalPreprocToken> many(101, UniversalPreprocToken("x"));
  const std::string text = TokensDebugString(many);
  EXPECT_TRUE(absl::EndsWith(text, "x\t0\t1\tfalse ...")) << text;
}

TEST(UniversalPreprocTokenTest, SpliceLaysOffsetsEndToEnd) {
  UniversalPreprocTokenList list = {UniversalPreprocToken("ab,", false, 5, 8),
                                    UniversalPreprocToken("z", false, 9, 10)};
  UniversalPreprocTokenList::iterator after;
  // Worked: " ab " loses its blanks and becomes "ab" at 5..7. The "," keeps is_fixed true and gets
  // 7..8, even though it asked for 0..0. Since 7+1 = 8 matches the original end of 8, the splice
  // passes and *after is the "z" token.
  auto first = SpliceTokens({UniversalPreprocToken(" ab "), UniversalPreprocToken(",", true, 0, 0)},
                            &list, list.begin(), &after);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(TokenDebugString(*first), "ab\t5\t7\tfalse");
  EXPECT_EQ(TokenDebugString(*std::next(first)), ",\t7\t8\ttrue");
  EXPECT_EQ(after->text, "z");
}

TEST(UniversalPreprocTokenDeathTest, SpliceBreakingTheContractIsFatal) {
  UniversalPreprocTokenList list = {UniversalPreprocToken("abc")};
  // "ab" adds up to 2, but the token "abc" ends at 3. A piece of only blanks strips to empty. An
  // empty splice is rejected before any piece is looked at.
  EXPECT_DEATH(SpliceTokens({UniversalPreprocToken("ab")}, &list, list.begin(), nullptr),
               "invalid token splice");
  EXPECT_DEATH(SpliceTokens({UniversalPreprocToken("  ")}, &list, list.begin(), nullptr),
               "!text.empty");
  EXPECT_DEATH(SpliceTokens({}, &list, list.begin(), nullptr), "!splice.empty");
}

TEST(UniversalPreprocComponentFactoryTest, CreatesOncePerSpecAndFindsByShortName) {
  platform::ScopedAndroidLogCapture log;
  UniversalPreprocComponentFactory factory;
  // The spec form used here is the type name, then '/', then the short name, then ':' and the
  // option text.
  const std::string spec = "UniversalPreprocFactoryTestComponent/probe:k=v";
  UniversalPreprocComponent* a = factory.CreateComponent(spec);
  UniversalPreprocComponent* b = factory.CreateComponent(spec);
  EXPECT_EQ(a, b);
  // Only the first call creates and logs; the second returns the stored component.
  EXPECT_EQ(log.CountContaining("Create component with spec: "), 1);
  EXPECT_EQ(a->GetName(), "UniversalPreprocFactoryTestComponent");
  EXPECT_EQ(a->GetShortName(), "probe");
  EXPECT_EQ(static_cast<UniversalPreprocFactoryTestComponent*>(a)->options_, "k=v");
  EXPECT_EQ(factory.GetComponentByShortName("probe"), a);
}

TEST(UniversalPreprocComponentFactoryDeathTest, ContractFailuresAreFatal) {
  UniversalPreprocComponentFactory factory;
  EXPECT_DEATH(factory.GetComponentByShortName("none"),
               "Unable to get component for spec: 'none'");
  EXPECT_DEATH(factory.CreateComponent("UniversalPreprocNoSuchType/x"),
               "Failed to create UniversalPreprocComponent with spec");
  factory.CreateComponent("UniversalPreprocFactoryTestComponent/probe:k=1");
  // Reusing a short name under a different spec is fatal, and the message lists the short names
  // already held together with their specs.
  EXPECT_DEATH(factory.CreateComponent("UniversalPreprocFactoryTestComponent/probe:k=2"),
               "Double insertion of component: .*and shortname: probe. Existing "
               "shortnames:\nprobe UniversalPreprocFactoryTestComponent/probe:k=1");
  UniversalPreprocComponent* bare = factory.CreateComponent("UniversalPreprocFactoryTestBare/b");
  UniversalPreprocTokenList list = {UniversalPreprocToken("x")};
  std::vector<UniversalPreprocToken> out;
  // The bare type has no Process of its own, so the base one runs and ends the process.
  EXPECT_DEATH(bare->Process(0, list, list.begin(), &out),
               "You must provide an implementation for component UniversalPreprocFactoryTestBare");
  UniversalPreprocFactoryTestBare unattached;
  // A component made directly rather than by the factory has no spec, so asking for its name fails
  // a check.
  EXPECT_DEATH(unattached.GetName(), "spec_ != NULL");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
