/*
 * Exercises feature extraction end to end with a small family of functions over a list of ints,
 * whose focus is an index. Built runs Parse, Setup, Init and RequestWorkspaces once. Each Extract
 * then resets a fresh workspace set, preprocesses and fills features. Other tests cover duplicate
 * and unknown registry names, type bases and names, the -1 convention, failure logging, parameter
 * parsing, type naming, workspaces, ArgMax and fatal checks.
 */
#include "nlp/tovi/components/common/mobile/fel/feature-extractor.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {

// A family of test functions over a list of ints, focus = index.
struct Numbers {
  std::vector<int> values;
};
using NumberFeature = FeatureFunction<Numbers, int>;
LV_TOVI_DECLARE_CLASS_REGISTRY(NumberFeature);
// This description appears in the registry's unknown-name error, as UnknownNameFailsParse expects.
LV_TOVI_DEFINE_CLASS_REGISTRY(NumberFeature, "numbers+index feature function")

// A second family, to show that names are per family.
struct Other {};
using OtherFeature = FeatureFunction<Other>;
// A separate registry, so "value" can name a different class here than in the NumberFeature
// family.
LV_TOVI_DECLARE_CLASS_REGISTRY(OtherFeature);
LV_TOVI_DEFINE_CLASS_REGISTRY(OtherFeature, "other feature function")

namespace {

// The value at the focus (any value, -1 included, is returned as it is);
// counts the number of Preprocess calls in a workspace.
class Value : public NumberFeature {
 public:
  bool Init(TaskContext*) override {
    // The type takes the function's full name, with its domain size from "size" (10 when absent).
    set_feature_type(new NumericFeatureType(Name(), GetIntParameter("size", 10)));
    return true;
  }
  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    workspace_ = registry->Request<VectorIntWorkspace>("value");
  }
  void Preprocess(WorkspaceSet* workspaces, Numbers* numbers) const override {
    // Value functions request the same workspace name and so share one index. Only the first to
    // preprocess creates the workspace; the rest leave it as it is.
    if (workspaces->Has<VectorIntWorkspace>(workspace_)) return;
    workspaces->Set(workspace_, new VectorIntWorkspace(static_cast<int>(numbers->values.size())));
  }
  FeatureValue Compute(const WorkspaceSet& workspaces, const Numbers& numbers,
                       int focus) const override {
    // An out-of-range focus gives -1, which the default Evaluate drops, so a shifted focus before
    // the start or past the end adds nothing.
    if (focus < 0 || focus >= static_cast<int>(numbers.values.size())) return -1;
    return numbers.values[focus];
  }

 private:
  int workspace_ = -1;
};

class Shift : public FeatureLocator<Shift, Numbers, int> {
 public:
  // The positional argument is the offset, so "shift(-1)" moves the focus one index back.
  int GetFocus(const WorkspaceSet&, const Numbers&, int focus) const { return focus + argument(); }
};

// Two values: focus and focus+1, through two nested functions.
class Both : public MetaFeatureFunction<Numbers, int> {
 public:
  void Evaluate(const WorkspaceSet& workspaces, const Numbers& numbers, int focus,
                FeatureVector* result) const override {
    // Passes the unchanged focus to every child; a focus+1 value only comes from a shift(1) child.
    for (const auto& function : nested()) function->Evaluate(workspaces, numbers, focus, result);
  }
};

class First : public OtherFeature {};

LV_TOVI_REGISTER_CLASS(NumberFeature, "value", Value);
LV_TOVI_REGISTER_CLASS(NumberFeature, "shift", Shift);
LV_TOVI_REGISTER_CLASS(NumberFeature, "both", Both);
LV_TOVI_REGISTER_CLASS(OtherFeature, "value", First);

class Impostor : public NumberFeature {};

TEST(RegistryTest, DuplicatesKeepTheFirstClassAndNamesArePerFamily) {
  platform::ScopedAndroidLogCapture log;
  // Log capture starts before the call, so both registry messages are counted.
  EXPECT_FALSE((RegisterClass<NumberFeature, Impostor>("value")));
  EXPECT_EQ(log.CountContaining("Duplicate component: value"), 1);
  EXPECT_EQ(log.CountContaining("Problem registering value"), 1);
  std::unique_ptr<NumberFeature> created(NumberFeature::Create("value"));
  EXPECT_NE(dynamic_cast<Value*>(created.get()), nullptr);
  std::unique_ptr<OtherFeature> other(OtherFeature::Create("value"));
  EXPECT_NE(dynamic_cast<First*>(other.get()), nullptr);
}

TEST(RegistryTest, UnknownNameFailsParse) {
  FeatureExtractor<Numbers, int> extractor;
  platform::ScopedAndroidLogCapture log;
  EXPECT_FALSE(extractor.Parse("value Value"));
  EXPECT_EQ(log.CountContaining("Unknown numbers+index feature function component: Value"), 1);
  EXPECT_EQ(log.CountContaining("Unknown RegisterableClass Value"), 1);
  EXPECT_EQ(NumberFeature::Lookup("nothing"), nullptr);
}

TEST(RegistryTest, BadFelLogsTheSpec) {
  FeatureExtractor<Numbers, int> extractor;
  platform::ScopedAndroidLogCapture log;
  EXPECT_FALSE(extractor.Parse("value("));
  EXPECT_EQ(log.CountContaining("Error parsing the FEL spec value("), 1);
}

struct Built {
  FeatureExtractor<Numbers, int> extractor;
  WorkspaceRegistry registry;
  TaskContext context;
  bool ok = false;
  explicit Built(const std::string& fel) {
    // Short-circuits, so a failed step skips the later ones, and workspaces are requested only for
    // a fully initialized extractor.
    ok = extractor.Parse(fel) && extractor.Setup(&context) && extractor.Init(&context);
    if (ok) extractor.RequestWorkspaces(&registry);
  }
  FeatureVector Extract(Numbers numbers, int focus) {
    WorkspaceSet workspaces;
    // Reset comes after RequestWorkspaces, so the set has a slot for each requested workspace.
    workspaces.Reset(registry);
    extractor.Preprocess(&workspaces, &numbers);
    FeatureVector features;
    extractor.FillFeatures(workspaces, numbers, focus, &features);
    return features;
  }
};

TEST(FeatureExtractorTest, TypeBasesAndNamesAcrossNestedFunctions) {
  // Four types result. "own" comes from its ":" name; the locator's child is prefixed "shift(-1)".
  // Both children of "both" are prefixed "both", and its shift child passes "both.shift(1)" on to
  // its value child.
  Built built("value:own shift(-1).value both { value(size=4) shift(1).value }");
  ASSERT_TRUE(built.ok);
  const std::vector<FeatureType*>& types = built.extractor.feature_types();
  ASSERT_EQ(types.size(), 4u);
  const char* names[] = {"own", "shift(-1).value", "both.value(size=\"4\")",
                         "both.shift(1).value"};
  for (int i = 0; i < 4; ++i) {
    // Bases follow collection order, depth first through nested functions, 0 to 3.
    EXPECT_EQ(types[i]->base(), i);
    EXPECT_EQ(types[i]->name(), names[i]);
  }
  EXPECT_EQ(types[2]->GetDomainSize(), 4);
  // A locator's type is its only nested type; a meta function with two has none.
  EXPECT_EQ(built.extractor.functions()[1]->GetFeatureType(), types[1]);
  // "both" reports two nested types, so no single type exists and the result is null.
  EXPECT_EQ(built.extractor.functions()[2]->GetFeatureType(), nullptr);
  EXPECT_EQ(built.extractor.functions()[1]->NestedPrefix(), "shift(-1)");
}

TEST(FeatureExtractorTest, MinusOneMeansNoValueOtherNegativesAreValues) {
  Built built("value shift(-1).value");
  ASSERT_TRUE(built.ok);
  // At focus 1, value gives -2, which is kept because only -1 means no value. shift(-1) reads
  // index 0, which holds -1, so it is dropped.
  FeatureVector features = built.Extract({{-1, -2, 7}}, 1);
  ASSERT_EQ(features.size(), 1);  // -2 at focus; -1 one back is no value
  EXPECT_EQ(features.value(0), -2);
  // At focus 0 the value is -1, and shift reads index -1, which is out of range, so both are
  // dropped.
  features = built.Extract({{-1, -2, 7}}, 0);
  EXPECT_EQ(features.size(), 0);  // -1 at focus, nothing before the start
  // Results follow function order: value gives 7 at index 2, then shift gives -2 from index 1
  // under the second type.
  features = built.Extract({{5, -2, 7}}, 2);
  ASSERT_EQ(features.size(), 2);
  EXPECT_EQ(features.value(0), 7);
  EXPECT_EQ(features.value(1), -2);
  EXPECT_EQ(features.type(1), built.extractor.feature_types()[1]);
}

TEST(FeatureExtractorTest, NestedFunctionWithoutChildrenFailsSetup) {
  FeatureExtractor<Numbers, int> extractor;
  TaskContext context;
  // Parse succeeds because it only creates functions; the missing children are caught in Setup.
  ASSERT_TRUE(extractor.Parse("shift(1)"));
  platform::ScopedAndroidLogCapture log;
  EXPECT_FALSE(extractor.Setup(&context));
  EXPECT_EQ(log.CountContaining("Nested features require nested features to be defined"), 1);
}

TEST(FeatureExtractorTest, NegativeDomainSizeFailsInit) {
  FeatureExtractor<Numbers, int> extractor;
  TaskContext context;
  // The size parameter becomes the type's domain size, which only Init checks.
  ASSERT_TRUE(extractor.Parse("value(size=-3)"));
  ASSERT_TRUE(extractor.Setup(&context));
  platform::ScopedAndroidLogCapture log;
  EXPECT_FALSE(extractor.Init(&context));
  EXPECT_EQ(log.CountContaining("Illegal domain size for feature value(size=\"-3\"): -3"), 1);
}

TEST(FeatureFunctionTest, Parameters) {
  FeatureModel model;
  ASSERT_TRUE(FELParser().Parse(
      "f(h=\"0x10\",o=010,s=\"12 \",a=\"12a\",m=2147483647,e=\"\",t=true,f=false,T=True,h=9)", &model));
  Value function;
  function.set_descriptor(&model.feature(0));
  platform::ScopedAndroidLogCapture log;
  // Of the two "h" parameters the first, "0x10", is returned as 16.
  EXPECT_EQ(function.GetIntParameter("h", -1), 16);  // the first of two
  EXPECT_EQ(function.GetIntParameter("o", -1), 8);
  // As these expectations show, "010" reads as 8 and the trailing space in "12 " is accepted.
  EXPECT_EQ(function.GetIntParameter("s", -1), 12);
  // An empty value and an absent name both give the default with no log line, as checked next.
  EXPECT_EQ(function.GetIntParameter("e", -1), -1);
  EXPECT_EQ(function.GetIntParameter("absent", -1), -1);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(function.GetIntParameter("a", -1), -1);
  EXPECT_EQ(log.CountContaining("Unable to parse '12a' as int for parameter a"), 1);
  EXPECT_EQ(function.GetIntParameter("m", -1), -1);
  EXPECT_EQ(log.CountContaining("Unable to parse '2147483647' as int for parameter m"), 1);
  EXPECT_TRUE(function.GetBoolParameter("t", false));
  EXPECT_FALSE(function.GetBoolParameter("f", true));
  EXPECT_TRUE(function.GetBoolParameter("e", true));
  // Only the exact texts "true" and "false" count, so "True" is logged and the default is
  // returned.
  EXPECT_TRUE(function.GetBoolParameter("T", true));
  EXPECT_EQ(log.CountContaining("Illegal value 'True' for bool parameter T"), 1);
}

TEST(FeatureTypesTest, ValueNamesAndSizes) {
  NumericFeatureType numeric("n", 10);
  EXPECT_EQ(numeric.GetFeatureValueName(3), "3");
  EXPECT_EQ(numeric.GetFeatureValueName(-2), "");
  EXPECT_FALSE(numeric.is_continuous());
  ByteFeatureType byte("b");
  EXPECT_EQ(byte.GetDomainSize(), 257);
  EXPECT_EQ(byte.GetFeatureValueName(256), "<NULL>");
  // Only the low byte is named: 0x141 & 0xFF is 0x41.
  EXPECT_EQ(byte.GetFeatureValueName(0x141), "A");
  BinaryFeatureType binary("x", "FALSE", "TRUE");
  EXPECT_EQ(binary.GetFeatureValueName(1), "TRUE");
  EXPECT_EQ(binary.GetFeatureValueName(2), "");
  RootFeatureType root("r", numeric, 10);
  // The root adds one value to the wrapped size of 10. Value 10 is the root, and 4 falls through
  // to the numeric name.
  EXPECT_EQ(root.GetDomainSize(), 11);
  EXPECT_EQ(root.GetFeatureValueName(10), "<ROOT>");
  EXPECT_EQ(root.GetFeatureValueName(4), "4");
  EXPECT_TRUE(NumericFeatureType("a-continuous-b", 1).is_continuous());
}

TEST(WorkspaceTest, RequestsAndReset) {
  EXPECT_EQ(VectorIntWorkspace::TypeId(), 0);
  WorkspaceRegistry registry;
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  EXPECT_FALSE(workspaces.Has<VectorIntWorkspace>(0));
  // Request gives one index per name, counting from 0 and reusing the index for a repeated name.
  EXPECT_EQ(registry.Request<VectorIntWorkspace>("a"), 0);
  EXPECT_EQ(registry.Request<VectorIntWorkspace>("b"), 1);
  EXPECT_EQ(registry.Request<VectorIntWorkspace>("a"), 0);
  workspaces.Reset(registry);
  EXPECT_FALSE(workspaces.Has<VectorIntWorkspace>(1));
  workspaces.Set(1, new VectorIntWorkspace(3, 7));
  EXPECT_TRUE(workspaces.Has<VectorIntWorkspace>(1));
  // The vector has 3 elements, all 7, so element(2) is 7.
  EXPECT_EQ(workspaces.Get<VectorIntWorkspace>(1).element(2), 7);
  workspaces.Reset(registry);
  // Reset drops workspaces that were set, so each object starts empty.
  EXPECT_FALSE(workspaces.Has<VectorIntWorkspace>(1));
}

TEST(ArgMaxTest, FirstLargest) {
  EXPECT_EQ(ArgMax({}), 0);
  EXPECT_EQ(ArgMax({1.f, 3.f, 3.f, 2.f}), 1);
  EXPECT_EQ(ArgMax({-1.f}), 0);
}

using FeatureExtractorDeathTest = ::testing::Test;

TEST(FeatureExtractorDeathTest, FatalChecks) {
  EXPECT_DEATH(
      {
        Value function;
        function.set_feature_type(new NumericFeatureType("a", 1));
        function.set_feature_type(new NumericFeatureType("b", 1));
      },
      "Check failed: feature_type_ == nullptr");
  // This Shift never ran Setup, so it has no children and the nested CHECK fires.
  EXPECT_DEATH(
      {
        Shift shift;
        std::vector<FeatureType*> types;
        shift.GetFeatureTypes(&types);
      },
      "Nested features require nested features to be defined.");
  // With an own type set, the locator's own CHECK fires before the nested one.
  EXPECT_DEATH(
      {
        Shift shift;
        shift.set_feature_type(new NumericFeatureType("a", 1));
        std::vector<FeatureType*> types;
        shift.GetFeatureTypes(&types);
      },
      "FeatureLocators should not have an intrinsic type.");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
