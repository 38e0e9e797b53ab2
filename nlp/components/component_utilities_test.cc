/*
 * Tests the option-text helpers. ParseComponentOptions splits "key=value:key=value" text into
 * pairs. SplitComponentSpecs and SplitRespectingQuotes split lists while keeping quoted stretches
 * and #BINDATA# raw values whole. QuoteOptionValue, RawOptionValue and SpecForLogging write or
 * mask such values. Most helpers have a form without an error string, which dies on malformed
 * text, and a checking form, which returns false and fills the error. Table tests run both forms
 * on the same text and expect equal results, and death tests pin the CHECK messages.
 */
#include "nlp/components/component_utilities.h"

#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using Pairs = ComponentOptionPairs;

// One row of the grammar table: option text and the pairs expected from it, compared in order,
// since raw values are listed before the other pairs.
struct OptionCase {
  std::string text;
  Pairs expected;
};

TEST(ParseComponentOptionsTest, Grammar) {
  // The explicit length keeps the embedded NUL and the bytes after it. These bytes hold a quote,
  // '=', ':', ',', a NUL and the marker itself, so the row using them shows that a raw value's
  // count alone decides where it ends.
  const std::string raw_bytes("q\"=:,\0#BINDATA#", 15);
  // The rows show the following. Empty pieces between separators are dropped, a key may be empty,
  // a value splits off at the first '=', and a key without '=' gets an empty value. A #BINDATA#
  // count covers the bytes after its ':', so in "m=#BINDATA#3:x:y:z=1" the value is "x:y" and
  // "z=1" follows the next ':'. The count " +2" is read as 2.
  const std::vector<OptionCase> cases = {
      {"max_sent_len=30:use_wpm_tokens=true:mode=annotate",
       {{"max_sent_len", "30"}, {"use_wpm_tokens", "true"}, {"mode", "annotate"}}},
      {"activate_languages=", {{"activate_languages", ""}}},
      {"flag", {{"flag", ""}}},
      {"", {}},
      {"a=1::b=2:", {{"a", "1"}, {"b", "2"}}},
      {"=v", {{"", "v"}}},
      {"k=a=b", {{"k", "a=b"}}},
      // Quoted values keep separators; quotes are removed.
      {"langs=\"de:fr:it\":x=1", {{"langs", "de:fr:it"}, {"x", "1"}}},
      {"k=pre\"a:b\"post", {{"k", "prea:bpost"}}},
      // "" stands for one quote, inside or outside a quoted stretch.
      {"k=\"a\"\"b\"", {{"k", "a\"b"}}},
      {"k=a\"\"b", {{"k", "a\"b"}}},
      {"k=\"\"", {{"k", ""}}},
      {"k=\"\"\"\"", {{"k", "\"\""}}},
      // Raw values come first and take their bytes verbatim.
      {"m=#BINDATA#3:x:y:z=1", {{"m", "x:y"}, {"z", "1"}}},
      {"z=1:m=#BINDATA#3:x:y", {{"m", "x:y"}, {"z", "1"}}},
      {"m=#BINDATA#0::z=1", {{"m", ""}, {"z", "1"}}},
      {"a=#BINDATA#1:\":b=#BINDATA#1:\"", {{"a", "\""}, {"b", "\""}}},
      {"m=#BINDATA#15:" + raw_bytes + ":k=v", {{"m", raw_bytes}, {"k", "v"}}},
      {"m=#BINDATA# +2:ab", {{"m", "ab"}}},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The stale entry shows that the dying form replaces the output rather than appending to it.
    Pairs pairs = {{"stale", "entry"}};
    ParseComponentOptions(c.text, &pairs);
    EXPECT_EQ(pairs, c.expected);
    std::string error;
    Pairs checked;
    // ASSERT stops at the first failing row and prints the parser's error.
    ASSERT_TRUE(ParseComponentOptions(c.text, &checked, &error)) << error;
    EXPECT_EQ(checked, c.expected);
  }
}

// With ',' as separator, raw values still end at ':' plus their count. The raw pair comes first,
// then the rest in text order, and the out count reports one raw value; it starts at -1 to show it
// is written.
TEST(SplitKeyValuePairsTest, OtherSeparatorAndRawCount) {
  Pairs pairs;
  std::string error;
  int raw = -1;
  ASSERT_TRUE(SplitKeyValuePairs("a=1,b=#BINDATA#3:x,y,c", ',', &pairs, &error, &raw));
  EXPECT_THAT(pairs, ElementsAre(Pair("b", "x,y"), Pair("a", "1"), Pair("c", "")));
  EXPECT_EQ(raw, 1);
}

// Malformed text and a substring its error message must contain.
struct BadCase {
  std::string text;
  std::string message;
};

const std::vector<BadCase>& BadOptionTexts() {
  // "-1" parses as a number but fails the length check. "4294967295" and twenty digits fail the
  // number parse. Digits with no ':' after them are an invalid escape.
  static const auto* cases = new std::vector<BadCase>{
      {"\"k=v", "Got key/value pair without a key: \"k=v in \"k=v"},
      {"a=1:\"x\"", "Got key/value pair without a key: "},
      {"k=\"\"\"", "Odd number of double quotes in argument value '\"\"\"'"},
      {"k=\"abc", "You must use \"\" if you want to escape a double quote character."},
      {"m=#BINDATA#5:abc", "Length encoding exceeds actual string 'm=#BINDATA#5:abc'"},
      {"m=#BINDATA#-1:abc", "Length encoding exceeds actual string"},
      {"m=#BINDATA#4294967295:abc", "Could not parse length in '4294967295'"},
      {"m=#BINDATA#99999999999999999999:abc", "Could not parse length in"},
      {"m=#BINDATA#x1:abc", "Could not parse length in 'x1'"},
      {"m=#BINDATA#:abc", "Could not parse length in ''"},
      {"m=#BINDATA#12", "Found invalid #BINDATA# escape in 'm=#BINDATA#12'"},
      {"m=#BINDATA#", "Found invalid #BINDATA# escape in"},
      // The length is checked against the bytes left after the ':'.
      {"k=#BINDATA#2:a", "Length encoding exceeds actual string"},
  };
  return *cases;
}

TEST(ParseComponentOptionsTest, MalformedTextsAreReportedByTheCheckingForm) {
  for (const BadCase& c : BadOptionTexts()) {
    SCOPED_TRACE(c.text);
    Pairs pairs;
    std::string error;
    // The checking form returns false and leaves the reason in error.
    EXPECT_FALSE(ParseComponentOptions(c.text, &pairs, &error));
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

// The dying form's messages are regexes, so parentheses and the '+' are escaped.
TEST(ParseComponentOptionsDeathTest, MalformedCompiledInTextsAreFatal) {
  Pairs pairs;
  EXPECT_DEATH(ParseComponentOptions("\"k=v", &pairs),
               "Got key/value pair without a key: \"k=v in \"k=v");
  EXPECT_DEATH(ParseComponentOptions("k=\"\"\"", &pairs),
               "Check failed: 0 == strcount\\(value, '\"'\\) % 2 Odd number");
  EXPECT_DEATH(ParseComponentOptions("m=#BINDATA#5:abc", &pairs),
               "Check failed: num <= absl::ClippedSubstr\\(str, i\\).length\\(\\) Length "
               "encoding exceeds actual string 'm=#BINDATA#5:abc'");
  EXPECT_DEATH(ParseComponentOptions("m=#BINDATA#x:abc", &pairs),
               "Check failed: strings::safe_strto32\\(num_str, &num\\) Could not parse length "
               "in 'x'");
  EXPECT_DEATH(ParseComponentOptions("m=#BINDATA#12", &pairs),
               "Check failed: pos != absl::string_view::npos Found invalid #BINDATA# escape");
}

// The result is a set, so duplicates collapse and empty entries vanish. Commas inside quotes or
// inside a counted raw value do not split; in "m=#BINDATA#3:a,b" the count 3 takes "a,b".
TEST(SplitComponentSpecsTest, SetOfSpecs) {
  struct Case {
    std::string list;
    std::set<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"b,a,,a", {"a", "b"}},
      {"PreprocB2A/b2a,", {"PreprocB2A/b2a"}},
      {"", {}},
      {"T/s:k=\"x,y\",U", {"T/s:k=\"x,y\"", "U"}},
      {"T/s:m=#BINDATA#3:a,b,U", {"T/s:m=#BINDATA#3:a,b", "U"}},
      // A quote inside raw bytes does not open a quoted stretch.
      {"T/s:m=#BINDATA#1:\",U", {"T/s:m=#BINDATA#1:\"", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::set<std::string> specs;
    SplitComponentSpecs(c.list, &specs);
    EXPECT_EQ(specs, c.expected);
    std::set<std::string> checked;
    std::string error;
    ASSERT_TRUE(SplitComponentSpecs(c.list, &checked, &error)) << error;
    EXPECT_EQ(checked, c.expected);
  }
}

TEST(SplitComponentSpecsTest, MalformedListsAreReported) {
  std::set<std::string> specs;
  std::string error;
  // One bad entry fails the whole list, even with good entries around it.
  EXPECT_FALSE(SplitComponentSpecs("A,T/s:m=#BINDATA#50:abc,B", &specs, &error));
  EXPECT_THAT(error, HasSubstr("Length encoding exceeds actual string"));
  EXPECT_FALSE(SplitComponentSpecs("T/s:m=#BINDATA#", &specs, &error));
  EXPECT_THAT(error, HasSubstr("Found invalid #BINDATA# escape"));
}

TEST(SplitComponentSpecsDeathTest, NullSetAndBadRawValueAreFatal) {
  // A null output set is fatal in the dying form.
  EXPECT_DEATH(SplitComponentSpecs("a", nullptr), "'component_specs' Must be non-null");
  std::set<std::string> specs;
  EXPECT_DEATH(SplitComponentSpecs("T/s:m=#BINDATA#9:abc", &specs),
               "num <= absl::ClippedSubstr\\(arguments, i\\).length\\(\\)");
}

TEST(SplitRespectingQuotesTest, AppendsPieces) {
  std::vector<std::string> pieces = {"old"};
  // Pieces are appended after the existing "old", keep their quotes and skip the empty piece
  // between "::".
  SplitRespectingQuotes("a:\"b:c\"::d", ':', &pieces);
  EXPECT_THAT(pieces, ElementsAre("old", "a", "\"b:c\"", "d"));
}

TEST(QuoteOptionValueTest, Table) {
  // Values holding ':', '=', ',' or a quote are wrapped in quotes, with each inner quote doubled;
  // plain and empty values stay as they are.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"}, {"", ""},           {"a:b", "\"a:b\""},   {"a=b", "\"a=b\""},
      {"a,b", "\"a,b\""}, {"a\"b", "\"a\"\"b\""}, {"\"", "\"\"\"\""},
  };
  for (const auto& [value, quoted] : cases) EXPECT_EQ(QuoteOptionValue(value), quoted) << value;
}

TEST(SpecForLoggingTest, HidesRawBytes) {
  // Each raw value's count and bytes become "<...>", while keys and later options stay readable.
  EXPECT_EQ(SpecForLogging("T/s:m=#BINDATA#5:ab:cd:z=1"), "T/s:m=#BINDATA#<...>:z=1");
  EXPECT_EQ(SpecForLogging("T/s:a=#BINDATA#1:x:b=#BINDATA#2:yy"),
            "T/s:a=#BINDATA#<...>:b=#BINDATA#<...>");
  EXPECT_EQ(SpecForLogging("T/s:k=v"), "T/s:k=v");
  std::string printable, error;
  EXPECT_FALSE(SpecForLogging("T/s=#BINDATA#9:abc", &printable, &error));
  EXPECT_THAT(error, HasSubstr("Length encoding exceeds actual string"));
  EXPECT_DEATH(SpecForLogging("T/s=#BINDATA#9:abc"),
               "num <= absl::ClippedSubstr\\(part, col_pos \\+ 1\\).length\\(\\)");
}

TEST(RawOptionValueTest, RoundTripsThroughTheParser) {
  // The 16 bytes include a NUL, '=' and marker text. The round trip therefore shows that
  // RawOptionValue supplies everything after the key, from '=' onwards, with a count that fences
  // the bytes.
  const std::string bytes("a\0b=#BINDATA#7:\"", 16);
  Pairs pairs;
  ParseComponentOptions("model" + RawOptionValue(bytes) + ":k=v", &pairs);
  EXPECT_THAT(pairs, ElementsAre(Pair("model", bytes), Pair("k", "v")));
}

}  // namespace
