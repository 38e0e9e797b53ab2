/*
 * Tests ParseInt32's bases and refused values, SplitByChar's empty pieces, TaskContext defaults
 * and copying, and FillTaskContext on duplicate parameters, on inputs with no parts or several
 * parts, and on a TaskSpec that has been serialized and parsed.
 */
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

TEST(ParseInt32Test, AutomaticBaseAndRefusedExtremes) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // 08 fails because octal reading stops before the 8; the two int32 extremes are refused while
  // their neighbours pass.
  const Case cases[] = {
      {"42", true, 42},         {" \t42 \n", true, 42},    {"-7", true, -7},
      {"+5", true, 5},          {"0x1F", true, 31},        {"0X1f", true, 31},
      {"017", true, 15},        {"0", true, 0},            {"08", false, 0},
      {"12x", false, 0},        {"12a", false, 0},         {"", false, 0},
      {"  ", false, 0},         {"-", false, 0},           {"2147483647", false, 0},
      {"-2147483648", false, 0}, {"2147483646", true, 2147483646},
      {"-2147483647", true, -2147483647}, {"99999999999", false, 0}, {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    // The value is compared only when the case should succeed.
    int32_t value = -99;
    EXPECT_EQ(ParseInt32(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  int32_t value = 0;
  EXPECT_FALSE(ParseInt32(nullptr, &value));
}

TEST(SplitByCharTest, KeepsEmptyPieces) {
  using V = std::vector<absl::string_view>;
  EXPECT_EQ(SplitByChar("", ';'), V{});
  // One delimiter alone yields two empty pieces.
  EXPECT_EQ(SplitByChar(";", ';'), (V{"", ""}));
  EXPECT_EQ(SplitByChar("abc", ';'), (V{"abc"}));
  EXPECT_EQ(SplitByChar("a;;b;", ';'), (V{"a", "", "b", ""}));
}

TEST(TaskContextTest, ParametersAndInputs) {
  TaskContext context;
  context.SetParameter("empty", "");
  context.SetParameter("n", " 42 ");
  context.SetParameter("bad", "12x");
  context.SetParameter("max", "2147483647");
  context.SetParameter("hex", "0x1F");
  context.SetParameter("oct", "017");
  context.SetParameter("neg", "-7");
  EXPECT_EQ(context.GetParameter("empty", "d"), "");
  EXPECT_EQ(context.GetParameter("absent", "d"), "d");
  platform::ScopedAndroidLogCapture log;
  // All four fall back to 5: absent, empty, trailing junk, and the refused INT32_MAX.
  EXPECT_EQ(context.GetIntParameter("absent", 5), 5);
  EXPECT_EQ(context.GetIntParameter("empty", 5), 5);
  EXPECT_EQ(context.GetIntParameter("bad", 5), 5);
  EXPECT_EQ(context.GetIntParameter("max", 5), 5);
  EXPECT_EQ(context.GetIntParameter("n", 5), 42);
  EXPECT_EQ(context.GetIntParameter("hex", 5), 31);
  EXPECT_EQ(context.GetIntParameter("oct", 5), 15);
  EXPECT_EQ(context.GetIntParameter("neg", 5), -7);
  // GetIntParameter logs nothing, even when it fails.
  EXPECT_TRUE(log.lines().empty());
  context.SetParameter("n", "1");
  EXPECT_EQ(context.GetParameter("n", ""), "1");
  EXPECT_EQ(context.GetInputFile("x"), "");
  context.SetInputFile("x", "f");
  EXPECT_EQ(context.GetInputFile("x"), "f");
  // operator== compares both maps, so a copy is equal to its source.
  TaskContext copy = context;
  EXPECT_TRUE(copy == context);
}

TaskSpec::Parameter* AddParameter(TaskSpec* spec, const std::string& name,
                                  const std::string& value) {
  TaskSpec::Parameter* parameter = spec->add_parameter();
  parameter->set_name(name);
  parameter->set_value(value);
  return parameter;
}

TEST(FillTaskContextTest, CopiesInputsAndLastParameterValue) {
  TaskSpec spec;
  TaskInput* one = spec.add_input();
  one->set_name("network");
  one->add_part()->set_file_name("net.bin");
  spec.add_input()->set_name("none");
  AddParameter(&spec, "a", "1");
  AddParameter(&spec, "b", "x");
  AddParameter(&spec, "a", "2");

  // Through the wire, groups included.
  TaskSpec parsed;
  // The spec goes through serialization and parsing before it is copied.
  ASSERT_TRUE(parsed.ParseFromString(spec.SerializeAsString()));
  TaskContext context;
  ASSERT_TRUE(FillTaskContext(&context, parsed));
  EXPECT_EQ(context.GetInputFile("network"), "net.bin");
  // Only network is stored; the input none has no parts and is skipped.
  EXPECT_EQ(context.inputs().size(), 1u);
  EXPECT_EQ(context.GetInputFile("none"), "");
  // The later a=2 replaces a=1.
  EXPECT_EQ(context.GetParameter("a", ""), "2");
  EXPECT_EQ(context.GetParameter("b", ""), "x");
  EXPECT_FALSE(FillTaskContext(nullptr, parsed));
}

TEST(FillTaskContextTest, SeveralPartsFailBeforeParameters) {
  TaskSpec spec;
  TaskInput* first = spec.add_input();
  first->set_name("first");
  first->add_part()->set_file_name("1");
  TaskInput* two = spec.add_input();
  two->set_name("two");
  two->add_part();
  two->add_part();
  AddParameter(&spec, "p", "v");
  TaskContext context;
  platform::ScopedAndroidLogCapture log;
  // The second input has two parts, so the call fails before any parameter is copied.
  EXPECT_FALSE(FillTaskContext(&context, spec));
  EXPECT_EQ(log.CountContaining("Unsupported: TaskInput two has 2 > 1 files"), 1);
  // The input stored before the failure stays in the context.
  EXPECT_EQ(context.GetInputFile("first"), "1");
  EXPECT_TRUE(context.parameters().empty());
}

TEST(TaskSpecTest, WireFormOfGroupsAndRequiredName) {
  TaskSpec spec;
  AddParameter(&spec, "a", "b");
  // Group 3: start tag 0x1B, name (field 4), value (field 5), end tag 0x1C.
  EXPECT_EQ(spec.SerializeAsString(), std::string("\x1B\x22\x01" "a\x2A\x01" "b\x1C", 8));
  // A parameter group without its name does not parse.
  TaskSpec parsed;
  EXPECT_FALSE(parsed.ParseFromString(std::string("\x1B\x2A\x01" "b\x1C", 5)));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
