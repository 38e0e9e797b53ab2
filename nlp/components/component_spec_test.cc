/*
 * Checks ComponentSpec against literal specs: how names are cut, the option text rebuilt for the
 * component, which keys are reserved and what is read from them, wholly quoted option texts, raw
 * values holding awkward bytes, and the failures that Parse reports and the constructor makes
 * fatal. Most tests build through the fatal constructor, so a spec that unexpectedly fails to
 * parse ends the whole test binary, not a single expectation.
 */
#include "nlp/components/component_spec.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/components/component_utilities.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

TEST(ComponentSpecTest, Names) {
  struct Case {
    std::string spec, name, short_name, full_name;
  };
  // ":k=v" leaves both names and so the full name empty, while "/s" has an empty type and full
  // name "/s"; "T:x/y" shows that a slash after ':' is ignored.
  const std::vector<Case> cases = {
      {"PreprocB2A/b2a", "PreprocB2A", "b2a", "PreprocB2A/b2a"},
      {"PreprocB2A", "PreprocB2A", "PreprocB2A", "PreprocB2A/PreprocB2A"},
      {"PreprocB2A/", "PreprocB2A", "PreprocB2A", "PreprocB2A/PreprocB2A"},
      {"T/a/b:k=v", "T", "a/b", "T/a/b"},
      {"T:x/y", "T", "T", "T/T"},
      {"", "", "", ""},
      {":k=v", "", "", ""},
      {"/s", "", "s", "/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    ComponentSpec spec(c.spec);
    EXPECT_EQ(spec.GetName(), c.name);
    EXPECT_EQ(spec.GetShortName(), c.short_name);
    EXPECT_EQ(spec.full_name(), c.full_name);
    // The static forms must agree with the parsed names without reading the options.
    EXPECT_EQ(ComponentSpec::TypeNameOf(c.spec), c.name);
    EXPECT_EQ(ComponentSpec::ShortNameOf(c.spec), c.short_name);
  }
}

TEST(ComponentSpecTest, RebuiltOptionText) {
  struct Case {
    std::string spec, options;
  };
  // In the fifth case a""b unquotes to a"b and is written back as "a""b", and the empty piece of
  // "::" is dropped. In the last case the length 3 covers a:b, so those colons are bytes, and the
  // raw pair moves ahead of k=1.
  const std::vector<Case> cases = {
      {"PreprocB2A/b2a", ""},
      {"PreprocAddPeriod/add_period30:max_sent_len=30:use_wpm_tokens=true:mode=annotate",
       "max_sent_len=30:use_wpm_tokens=true:mode=annotate"},
      {"PreprocLowercaser/lc:activate_languages=", "activate_languages"},
      {"T/s:langs=\"de:fr\"", "langs=\"de:fr\""},
      {"T/s:k=a\"\"b::x", "k=\"a\"\"b\":x"},
      {"T/s:jobname=j:k=v:client_name=c:service_name3=s", "k=v"},
      {"T/s:k=1:m=#BINDATA#3:a:b", "m=#BINDATA#3:a:b:k=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(ComponentSpec(c.spec).GetOptions(), c.options);
  }
}

TEST(ComponentSpecTest, ParsedPairsAndReservedKeys) {
  // The value 3 is kept because it is the first iteration. reserved_options is a map, so iteration
  // sorts before jobname, and DebugString lists the kept pairs before the reserved ones.
  ComponentSpec spec("T/s:iteration=3:k=v:iteration=5:jobname=j:langs=\"de:fr\"");
  EXPECT_THAT(spec.option_pairs(), ElementsAre(Pair("k", "v"), Pair("langs", "de:fr")));
  EXPECT_THAT(spec.reserved_options(), ElementsAre(Pair("iteration", "3"), Pair("jobname", "j")));
  EXPECT_EQ(spec.iteration(), 3);
  EXPECT_EQ(spec.GetReservedOption("jobname"), "j");
  EXPECT_EQ(spec.GetReservedOption("client_name"), "");
  EXPECT_EQ(spec.DebugString(), "T/s:k=v:langs=\"de:fr\":iteration=3:jobname=j");
  // An empty iteration keeps the default 0, and surrounding spaces are accepted.
  EXPECT_EQ(ComponentSpec("T/s:iteration=").iteration(), 0);
  EXPECT_EQ(ComponentSpec("T/s:iteration= -7 ").iteration(), -7);
}

TEST(ComponentSpecTest, Itinerary) {
  // The pieces a, s, T, s have indexes 0 to 3. s matches the short name and T the type name, which
  // gives 1 to 3.
  ComponentSpec spec("T/s:itinerary=\"a:s:T:s\"");
  EXPECT_EQ(spec.itinerary_first(), 1);
  EXPECT_EQ(spec.itinerary_last(), 3);
  // The empty piece still counts, so T/s, matched by full name, is at index 2.
  ComponentSpec full("T/s:itinerary=\"x::T/s\"");
  EXPECT_EQ(full.itinerary_first(), 2);
  EXPECT_EQ(full.itinerary_last(), 2);
  ComponentSpec none("T/s:itinerary=a");
  EXPECT_EQ(none.itinerary_first(), -1);
  EXPECT_EQ(none.itinerary_last(), -1);
}

TEST(ComponentSpecTest, BooleanReservedKeys) {
  struct Case {
    std::string options;
    bool is_sequential;
  };
  const std::vector<Case> cases = {
      {"", false},          {"is_sequential=no", false},   {"is_sequential=FALSE", false},
      {"is_sequential=0", false}, {"is_sequential", true}, {"is_sequential=maybe", true},
      {"is_sequential=true1", true}, {"is_sequential= Yes please", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(ComponentSpec("T/s:" + c.options).is_sequential(), c.is_sequential);
  }
  EXPECT_TRUE(ComponentSpec("T/s:is_final_itinerary").is_final_itinerary());
  EXPECT_FALSE(ComponentSpec("T/s:is_final_itinerary=n").is_final_itinerary());
}

TEST(ComponentSpecTest, WholeQuotedOptionTextIsOpaque) {
  // The two front quotes and the three back quotes are all stripped, leaving iteration=x:k="v. The
  // bad iteration is never read, so nothing fails and iteration stays 0.
  ComponentSpec spec("T/s:\"\"iteration=x:k=\"v\"\"\"");
  EXPECT_TRUE(spec.options_quoted());
  EXPECT_EQ(spec.GetOptions(), "iteration=x:k=\"v");
  EXPECT_THAT(spec.option_pairs(), IsEmpty());
  EXPECT_THAT(spec.reserved_options(), IsEmpty());
  EXPECT_EQ(spec.iteration(), 0);
  EXPECT_EQ(spec.DebugString(), "T/s:\"iteration=x:k=\"v\"");
  // Three bytes is the shortest option text that counts as opaque.
  ComponentSpec shortest("T/s:\"a\"");
  EXPECT_TRUE(shortest.options_quoted());
  EXPECT_EQ(shortest.GetOptions(), "a");
}

// A raw value reaches the component byte for byte, whatever it holds.
TEST(ComponentSpecTest, RawValueSurvivesTheRebuiltOptionText) {
  // The length argument keeps the embedded NUL, for 20 bytes in all: quotes, separators, a comma
  // and a fake raw marker.
  const std::string model("\"x=#BINDATA#99:\0,:\"\"", 20);
  const std::string text = "T/s:k=1:model" + RawOptionValue(model) + ":iteration=2";
  ComponentSpec spec(text);
  ComponentOptionPairs pairs;
  // The rebuilt text has lost iteration and leads with the raw pair.
  ParseComponentOptions(spec.GetOptions(), &pairs);
  EXPECT_THAT(pairs, ElementsAre(Pair("model", model), Pair("k", "1")));
  EXPECT_EQ(spec.iteration(), 2);
}

TEST(ComponentSpecTest, ParseReportsMalformedSpecs) {
  // 99999999999 overflows int32. "k is a piece that begins with a quote. The raw value claims 7
  // bytes, but only abc follows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"T/s:iteration=abc", "Could not parse iteration 'abc' in spec T/s:iteration=abc"},
      {"T/s:iteration=99999999999", "Could not parse iteration"},
      {"T/s:\"k", "Got key/value pair without a key"},
      {"T/s:k=\"", "Odd number of double quotes"},
      {"T/s:m=#BINDATA#7:abc", "Length encoding exceeds actual string"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_EQ(ComponentSpec::Parse(text, &error), nullptr);
    EXPECT_THAT(error, HasSubstr(message));
  }
  std::string error;
  auto parsed = ComponentSpec::Parse("T/s:k=v:iteration=4", &error);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(parsed->GetOptions(), "k=v");
  EXPECT_EQ(parsed->iteration(), 4);
}

TEST(ComponentSpecDeathTest, MalformedCompiledInSpecIsFatal) {
  // The fatal form puts the fixed check text before the message.
  EXPECT_DEATH(ComponentSpec("T/s:iteration=abc"),
               "Check failed: strings::safe_strto32\\(s, &iteration_\\) Could not parse "
               "iteration 'abc' in spec T/s:iteration=abc");
  EXPECT_DEATH(ComponentSpec("T/s:\"k"), "Got key/value pair without a key");
}

}  // namespace
