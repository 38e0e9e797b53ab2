/*
 * Tests PreprocComponentFactory with fake components that record their calls in
 * nlp_test::FakeCalls. One spec, given in full or by short name, must yield one component, created
 * and initialised once even under concurrent requests. Raw option values must reach the component
 * byte for byte while the log hides them. ValidateSpecs must report each kind of bad spec without
 * ending the process, and CreateComponent must end it on the same specs.
 */
#include "nlp/preproc/internal/preproc_component_factory.h"

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/fake_preproc_components_for_test.h"
#include "platform/android/testing/log_capture.h"

namespace {

using ::testing::HasSubstr;

TEST(PreprocComponentFactoryTest, SameSpecOrShortNameGivesTheSameComponent) {
  nlp::PreprocComponentFactory factory;
  platform::ScopedAndroidLogCapture capture;
  nlp::PreprocComponent* first = factory.CreateComponent("PreprocFakeUpper/up:x=1:jobname=j");
  nlp::PreprocComponent* again = factory.CreateComponent("PreprocFakeUpper/up:x=1:jobname=j");
  EXPECT_EQ(first, again);
  // The short name alone resolves to the component created from the full spec.
  EXPECT_EQ(factory.CreateComponent("up"), first);
  EXPECT_EQ(factory.GetExistingComponent("up"), first);
  // Only the first call creates and logs; the two later calls return the registered component.
  EXPECT_EQ(capture.CountContaining("Create component with spec: PreprocFakeUpper/up:x=1:jobname=j"), 1);
  EXPECT_EQ(first->GetName(), "PreprocFakeUpper");
  // Init received the option text without reserved keys.
  EXPECT_EQ(nlp_test::FakeCalls().back(), "up.Init(x=1)");
}

TEST(PreprocComponentFactoryTest, RawModelReachesTheComponentIntact) {
  nlp::PreprocComponentFactory factory;
  // The length argument keeps the embedded NUL and the bytes after it; the value also holds
  // quotes, colons and a comma.
  const std::string model("m=#BINDATA#\0\"::,\"", 17);
  // RawOptionValue wraps the model so that spec parsing passes it through unchanged and
  // ":mode=annotate" is still read as a separate option.
  const std::string spec = "PreprocFakeOptions/opt:model" + RawOptionValue(model) + ":mode=annotate";
  platform::ScopedAndroidLogCapture capture;
  auto* component = static_cast<nlp_test::FakeOptionsComponent*>(factory.CreateComponent(spec));
  EXPECT_EQ(component->model_, model);
  EXPECT_EQ(component->GetMode(), nlp::PREPROC_ANNOTATE);
  // The log shows the raw value cut to "<...>" instead of the model bytes.
  EXPECT_THAT(capture.AllText(), HasSubstr("Create component with spec: PreprocFakeOptions/opt:"
                                       "model=#BINDATA#<...>:mode=annotate"));
}

TEST(PreprocComponentFactoryTest, ConcurrentRequestsForOneSpecCreateItOnce) {
  nlp::PreprocComponentFactory factory;
  const size_t calls = nlp_test::FakeCalls().size();
  std::vector<nlp::PreprocComponent*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // All eight threads ask for one spec at once; the per-spec mutex in CreateComponent lets one
    // create it while the rest find it registered.
    threads.emplace_back([&factory, &seen, i] {
      seen[i] = factory.CreateComponent("PreprocFakeUpper/threaded");
    });
  }
  for (auto& t : threads) t.join();
  for (auto* c : seen) EXPECT_EQ(c, seen[0]);
  // Exactly one fake call, the Init, is recorded across all threads.
  EXPECT_EQ(nlp_test::FakeCalls().size() - calls, 1u);
}

TEST(PreprocComponentFactoryTest, ValidateSpecs) {
  nlp::PreprocComponentFactory factory;
  std::string error;
  EXPECT_TRUE(factory.ValidateSpecs(
      {"PreprocFakeUpper/up", "PreprocFakeMark/mark:mark=?", "PreprocFakeOptions/o:model=x"},
      &error))
      << error;
  struct Case {
    std::set<std::string> specs;
    std::string message;
  };
  // One case per failure: unknown type, short name reused within the set, option rejected by
  // ValidateOptions, raw lengths longer than the text in an option and in a short name, an
  // unparsable iteration, and a key/value pair without a key.
  const std::vector<Case> cases = {
      {{"PreprocNothing/n"}, "Failed to create PreprocComponent with spec 'PreprocNothing/n'"},
      {{"PreprocFakeUpper/a", "PreprocFakeMark/a"},
       "Double insertion of component: PreprocFakeUpper/a and shortname: a"},
      {{"PreprocFakeOptions/o:bogus=1"}, "Unknown option \"bogus\""},
      {{"PreprocFakeOptions/o:model=#BINDATA#40:x"}, "Length encoding exceeds actual string"},
      {{"PreprocFakeUpper/u=#BINDATA#9:x"}, "Length encoding exceeds actual string"},
      {{"PreprocFakeUpper/u:iteration=x"}, "Could not parse iteration 'x'"},
      {{"PreprocFakeUpper/u:\"k"}, "Got key/value pair without a key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared so that each message checked comes from its own case.
    error.clear();
    EXPECT_FALSE(factory.ValidateSpecs(c.specs, &error));
    EXPECT_THAT(error, HasSubstr(c.message));
  }
  // A later spec that is only a known short name resolves to that component.
  EXPECT_TRUE(factory.ValidateSpecs({"PreprocFakeUpper/up", "up"}, &error)) << error;
  // A short name already taken by a created component is refused too.
  factory.CreateComponent("PreprocFakeUpper/taken");
  // The same spec text resolves to the created component, so it passes.
  EXPECT_TRUE(factory.ValidateSpecs({"PreprocFakeUpper/taken"}, &error));
  EXPECT_FALSE(factory.ValidateSpecs({"PreprocFakeMark/taken"}, &error));
}

TEST(PreprocComponentFactoryDeathTest, UnusableSpecsAreFatal) {
  // CreateComponent ends the process on the faults ValidateSpecs reports, and its message also
  // lists the short names already in use.
  EXPECT_DEATH(
      {
        nlp::PreprocComponentFactory factory;
        factory.CreateComponent("PreprocFakeUpper/same");
        factory.CreateComponent("PreprocFakeMark/same");
      },
      "Double insertion of component: PreprocFakeMark/same and shortname: same. Existing "
      "shortnames: \\[same\\]");
  // For an unknown type, the message lists the registered types before the failure.
  EXPECT_DEATH(
      {
        nlp::PreprocComponentFactory factory;
        factory.CreateComponent("PreprocNothing/n");
      },
      "Available types: nlp::PreprocComponent::PreprocFakeArbitrary,(.|\n)*Failed to create "
      "PreprocComponent with spec 'PreprocNothing/n'");
  EXPECT_DEATH(
      {
        nlp::PreprocComponentFactory factory;
        factory.CreateComponent("PreprocFakeOptions/o:bogus=1");
      },
      "Unknown option \"bogus\"");
}

}  // namespace
