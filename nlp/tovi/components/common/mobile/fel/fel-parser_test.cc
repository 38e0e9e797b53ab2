/*
 * Checks the parser's error messages, positions and excerpts, the syntax it accepts, printing,
 * non-ASCII input and the nesting limit. Each failing case expects exactly one ERROR line, because
 * a failure returns false up the recursion without logging again.
 */
#include "nlp/tovi/components/common/mobile/fel/fel-parser.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Joins top-level features with '|' so their boundaries show; the round trip swaps these for
// spaces before it parses again.
std::string Print(const FeatureModel& model) {
  std::string out;
  for (int i = 0; i < model.feature_size(); ++i) {
    if (i > 0) out += "|";
    ToFEL(model.feature(i), &out);
  }
  return out;
}

TEST(FELParserTest, Errors) {
  struct Case {
    const char* source;
    const char* message;
  };
  // Each message is matched after ': ', the separator Error puts before it.
  const Case cases[] = {
      {"a, b", "Feature type name expected"},
      {"a = 1", "Invalid syntax: feature expected"},
      {"a()", "Syntax error in parameter list"},
      {"a(1.5)", "Unable to parse number"},
      {"a(08)", "Unable to parse number"},
      {"a(size 2)", "= expected"},
      {"a(size=)", "Parameter value expected"},
      {"a(1", ") expected"},
      {"a:3", "Feature name expected"},
      {"a.(", "Feature type name expected"},
      {"a { b, c }", "Feature type name expected"},
      {"a(x=\"open", "Unterminated string"},
      {"a(=1)", "Syntax error in parameter list"},
  };
  for (const Case& c : cases) {
    FELParser parser;
    FeatureModel model;
    platform::ScopedAndroidLogCapture log;
    EXPECT_FALSE(parser.Parse(c.source, &model)) << c.source;
    ASSERT_EQ(log.lines().size(), 1u) << c.source;
    EXPECT_NE(log.lines()[0].text.find(std::string(": ") + c.message), std::string::npos)
        << c.source << " -> " << log.lines()[0].text;
  }
}

TEST(FELParserTest, ErrorPositionAndExcerpt) {
  FELParser parser;
  FeatureModel model;
  platform::ScopedAndroidLogCapture log;
  EXPECT_FALSE(parser.Parse("a\n# note\n  b(x y)", &model));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find(
                "Error in feature model, line 3, position 7: = expected\n    "
                "  b(x y <--HERE"),
            std::string::npos)
      << log.lines()[0].text;
  // The features before the error stay.
  EXPECT_EQ(model.feature_size(), 2);
}

TEST(FELParserTest, UnterminatedStringOverLines) {
  FeatureModel model;
  platform::ScopedAndroidLogCapture log;
  // The string opens at byte 4, while the cursor stops on the second line, which starts at byte 9:
  // 4 - 9 + 1 = -4.
  EXPECT_FALSE(FELParser().Parse("a(x=\"one\ntwo", &model));
  ASSERT_EQ(log.lines().size(), 1u);
  // The token starts on line 1; the excerpt is the cursor's line.
  EXPECT_NE(log.lines()[0].text.find("line 1, position -4: Unterminated string\n    two <--HERE"),
            std::string::npos)
      << log.lines()[0].text;
}

TEST(FELParserTest, EmptyAndCommentsOnly) {
  // Each of these reaches END at once, so no feature is added.
  for (const char* source : {"", "  \n\t", "# only a comment\n  # another"}) {
    FELParser parser;
    FeatureModel model;
    EXPECT_TRUE(parser.Parse(source, &model)) << source;
    EXPECT_EQ(model.feature_size(), 0);
  }
}

TEST(FELParserTest, ParametersNamesAndNesting) {
  FELParser parser;
  FeatureModel model;
  // 010 is octal 8, p appears twice and both copies are kept, x/y-z is one name, and d.e(-1).f
  // nests three deep.
  ASSERT_TRUE(parser.Parse(
      "a(3,size=2) b(1,2):\"my name\" c(010,p=x/y-z,q=\"two words\",p=2):n "
      "d.e(-1).f g { h i(7) }",
      &model));
  ASSERT_EQ(model.feature_size(), 5);
  const FeatureFunctionDescriptor& a = model.feature(0);
  EXPECT_EQ(a.type(), "a");
  EXPECT_EQ(a.argument(), 3);
  ASSERT_EQ(a.parameter_size(), 1);
  EXPECT_EQ(a.parameter()[0].name, "size");
  EXPECT_EQ(a.parameter()[0].value, "2");
  EXPECT_EQ(model.feature(1).argument(), 2);
  EXPECT_EQ(model.feature(1).name(), "my name");
  const FeatureFunctionDescriptor& c = model.feature(2);
  EXPECT_EQ(c.argument(), 8);
  EXPECT_EQ(c.name(), "n");
  ASSERT_EQ(c.parameter_size(), 3);
  EXPECT_EQ(c.parameter()[0].value, "x/y-z");
  EXPECT_EQ(c.parameter()[1].value, "two words");
  EXPECT_EQ(c.parameter()[2].value, "2");
  const FeatureFunctionDescriptor& d = model.feature(3);
  ASSERT_EQ(d.feature_size(), 1);
  EXPECT_EQ(d.feature(0).type(), "e");
  EXPECT_EQ(d.feature(0).argument(), -1);
  ASSERT_EQ(d.feature(0).feature_size(), 1);
  EXPECT_EQ(model.feature(4).feature_size(), 2);
}

TEST(FELParserTest, PrintAndParseRoundTrip) {
  FELParser parser;
  FeatureModel model;
  ASSERT_TRUE(parser.Parse(
      "offset(1) { char char-bigram } a(size=3):named b { c(-2,k=\"v w\").d }", &model));
  const std::string printed = Print(model);
  EXPECT_EQ(printed,
            "offset(1) { char char-bigram } |a(size=\"3\")|b.c(-2,k=\"v w\").d");
  // Names are not printed; everything else comes back.
  FeatureModel again;
  std::string joined = printed;
  for (char& ch : joined) if (ch == '|') ch = ' ';
  ASSERT_TRUE(FELParser().Parse(joined, &again));
  EXPECT_EQ(Print(again), printed);
  EXPECT_EQ(again.feature(1).name(), "");
}

TEST(FELParserTest, NonAsciiBytesAreSingleCharacterTokens) {
  FeatureModel model;
  platform::ScopedAndroidLogCapture log;
  // The first byte from 0x80 up is a one-byte token, not a NAME, so the top-level loop stops at
  // it.
  EXPECT_FALSE(FELParser().Parse("a \xC3\xA9", &model));
  EXPECT_EQ(log.CountContaining("Feature type name expected"), 1);
}

TEST(FELParserTest, DeepNestingFailsInsteadOfExhaustingTheStack) {
  std::string deep;
  // The 65th nested ParseFeature call fails, and the message is logged once while the calls
  // unwind.
  for (int i = 0; i < 10000; ++i) deep += "a{";
  FeatureModel model;
  platform::ScopedAndroidLogCapture log;
  EXPECT_FALSE(FELParser().Parse(deep, &model));
  EXPECT_EQ(log.CountContaining("Feature nesting too deep"), 1);
  std::string ok = "a";
  // kMaxNestingDepth names joined by dots reach exactly the limit and still parse.
  for (int i = 1; i < FELParser::kMaxNestingDepth; ++i) ok += ".a";
  FeatureModel model2;
  EXPECT_TRUE(FELParser().Parse(ok, &model2));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
