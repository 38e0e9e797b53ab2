/*
 * Tests ParseOptions and HelpText against one three-option table: a required value option, a value
 * option with a default, and a switch. Each case runs the parser on a fresh argument list with the
 * program name put in front. The help test checks whole lines, which pins the 26-column alignment
 * and the placement of "(required)" and "(default: ...)".
 */
#include "tools/common/command_line.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace tools {
namespace {

using ::testing::HasSubstr;

const ToolHelp& Help() {
  // Allocated once and never freed, so the table is not destroyed at exit.
  static const ToolHelp* help = new ToolHelp{
      "tool",
      "does one thing",
      {{"input", "FILE", "required", "what to read"},
       {"lm-order", "N", "3", "order of the model"},
       {"verbose", "", "", "shows more"}},
      "Exit status: 0 done."};
  return *help;
}

// args is taken by value, so putting "tool" first as argv[0] leaves the caller's list unchanged.
bool Parse(std::vector<const char*> args, OptionValues* values, std::string* error) {
  args.insert(args.begin(), "tool");
  return ParseOptions(Help(), static_cast<int>(args.size()), args.data(), values, error);
}

TEST(CommandLineTest, AcceptsBothValueForms) {
  OptionValues values;
  std::string error;
  // Only the first '=' splits, so "a=b" stays whole as the value of input.
  ASSERT_TRUE(Parse({"--input=a=b", "--lm-order", "2", "--verbose"}, &values, &error)) << error;
  EXPECT_EQ(values, (OptionValues{{"input", "a=b"}, {"lm-order", "2"}, {"verbose", ""}}));
  // An empty value is a value; a value may start with one dash.
  ASSERT_TRUE(Parse({"--input=", "--lm-order", "-1"}, &values, &error)) << error;
  EXPECT_EQ(values, (OptionValues{{"input", ""}, {"lm-order", "-1"}}));
}

TEST(CommandLineTest, UsageErrorsNameTheOption) {
  const struct {
    std::vector<const char*> args;
    // Matched with HasSubstr, since some full messages continue, as "needs a value" goes on to
    // list both forms.
    const char* error;
  } kCases[] = {
      {{"--input=x", "--colour=red"}, "unknown option --colour"},
      {{"--input"}, "--input needs a value"},
      {{"--input", "--verbose"}, "--input needs a value"},
      {{"--input=x", "--verbose=yes"}, "--verbose takes no value"},
      {{"--input=x", "--input=y"}, "--input is given twice"},
      {{"--input=x", "stray"}, "unexpected argument 'stray'"},
      {{"--input=x", "-v"}, "unexpected argument '-v'"},
      {{"--verbose"}, "--input is required"},
  };
  for (const auto& c : kCases) {
    OptionValues values;
    std::string error;
    EXPECT_FALSE(Parse(c.args, &values, &error)) << c.error;
    EXPECT_THAT(error, HasSubstr(c.error));
  }
}

TEST(CommandLineTest, HelpWinsOverEverythingElse) {
  for (const char* flag : {"--help", "-h"}) {
    OptionValues values;
    std::string error = "x";
    // "--colour" alone would be an unknown option; error is preset to "x" to show that it is
    // cleared.
    EXPECT_FALSE(Parse({"--colour", flag}, &values, &error));
    EXPECT_EQ(error, "");
  }
}

TEST(CommandLineTest, HelpTextListsEveryOption) {
  const std::string text = HelpText(Help());
  EXPECT_THAT(text, HasSubstr("usage: tool [OPTIONS]\n\ndoes one thing\n"));
  // 14 columns of head plus 12 spaces puts the meaning at column 26.
  EXPECT_THAT(text, HasSubstr("  --input=FILE            (required) what to read\n"));
  EXPECT_THAT(text, HasSubstr("  --lm-order=N            order of the model (default: 3)\n"));
  EXPECT_THAT(text, HasSubstr("  --verbose               shows more\n"));
  EXPECT_THAT(text, HasSubstr("  -h, --help"));
  EXPECT_THAT(text, HasSubstr("\nExit status: 0 done.\n"));
}

}  // namespace
}  // namespace tools
