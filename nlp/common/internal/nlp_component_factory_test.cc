/*
 * Tests the component factory against a group "test::Widget" with three registered types,
 * resolving names, creating uncached and shared instances, and owning components by spec and short
 * name. The counters g_inits and g_live count Init calls and live widgets; shared instances
 * persist across tests, so each test compares against values read at its start.
 */
#include "nlp/common/internal/nlp_component_factory.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

namespace test_widgets {

// Process-wide; earlier tests' shared widgets stay alive, so only differences are meaningful.
std::atomic<int> g_inits{0};
std::atomic<int> g_live{0};

class Widget : public RegistrableNLPComponent {
 public:
  Widget() { ++g_live; }
  ~Widget() override { --g_live; }
  void Init(const std::string& options) override {
    ++g_inits;
    options_ = options;
  }
  std::string options_;
};
class Gadget : public Widget {};
class GizmoWidget : public Widget {};
class XWidget : public Widget {};

}  // namespace test_widgets

DECLARE_NLP_COMPONENT_REGISTRAR_GROUP(test_widgets::Widget);
DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(test_widgets::Widget, "test::Widget");

namespace {

using ::testing::HasSubstr;
using test_widgets::Widget;

// Runs during static initialisation, so all three types are registered before any test.
const bool kRegistered = [] {
  nlp::RegisterNLPComponent("test::Widget", "Gadget", [] () -> RegistrableNLPComponent* {
    return new test_widgets::Gadget;
  });
  nlp::RegisterNLPComponent("test::Widget", "GizmoWidget", [] () -> RegistrableNLPComponent* {
    return new test_widgets::GizmoWidget;
  });
  nlp::RegisterNLPComponent("test::Widget", "XWidget", [] () -> RegistrableNLPComponent* {
    return new test_widgets::XWidget;
  });
  return true;
}();

class WidgetFactory : public nlp::NLPComponentFactory<Widget> {
 public:
  // The suffix lets "Gizmo" and "x" resolve to "GizmoWidget" and "XWidget".
  WidgetFactory() : nlp::NLPComponentFactory<Widget>("Widget") {}
};

TEST(NLPComponentFactoryTest, SplitTypeAndOptions) {
  std::string type, options = "stale";
  EXPECT_TRUE(nlp::NLPComponentFactoryImpl::SplitTypeAndOptions("Gadget", &type, &options));
  EXPECT_EQ(type, "Gadget");
  EXPECT_EQ(options, "");
  EXPECT_TRUE(nlp::NLPComponentFactoryImpl::SplitTypeAndOptions("G/g:a=1:b", &type, &options));
  EXPECT_EQ(type, "G/g");
  EXPECT_EQ(options, "a=1:b");
  EXPECT_FALSE(nlp::NLPComponentFactoryImpl::SplitTypeAndOptions(":a=1", &type, &options));
}

TEST(NLPComponentFactoryTest, ResolveTypeCandidates) {
  WidgetFactory factory;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Gadget", "Gadget"}, {"Gizmo", "GizmoWidget"}, {"gizmo", "GizmoWidget"},
      {"x", "XWidget"},     {"GizmoWidget", "GizmoWidget"},
  };
  for (const auto& [type, expected] : cases) {
    std::string resolved;
    EXPECT_TRUE(factory.ResolveComponentType(type, &resolved)) << type;
    EXPECT_EQ(resolved, expected);
  }
  // "gadget" fails: the candidates are "gadget", "gadgetWidget", "GadgetWidget" and
  // "GADGETWidget", and none is registered.
  platform::ScopedAndroidLogCapture capture;
  std::string resolved = "untouched";
  EXPECT_FALSE(factory.ResolveComponentType("gadget", &resolved));
  EXPECT_EQ(resolved, "untouched");
  EXPECT_THAT(capture.AllText(),
              HasSubstr("Couldn't match type gadget in group test::Widget (should compile "
                        "components with 'alwayslink = 1'). Available types: "
                        "test::Widget::Gadget,test::Widget::GizmoWidget,test::Widget::XWidget"));
}

TEST(NLPComponentFactoryTest, UncachedCreation) {
  WidgetFactory factory;
  std::string resolved;
  std::unique_ptr<Widget> a(factory.CreateFromSpec("Gizmo:a=1:b", &resolved));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(resolved, "GizmoWidget");
  EXPECT_EQ(a->options_, "a=1:b");
  std::unique_ptr<Widget> b(factory.Create("Gizmo", "a=1:b"));
  EXPECT_NE(a.get(), b.get());
  std::unique_ptr<Widget> fresh(factory.NewInstance("Gadget"));
  EXPECT_EQ(fresh->options_, "");
  // The type part keeps its "/short_name", which names no type.
  EXPECT_EQ(factory.CreateFromSpec("Gadget/g:a=1"), nullptr);
  EXPECT_EQ(factory.CreateFromSpec(":a=1"), nullptr);
}

TEST(NLPComponentFactoryTest, SharedInstances) {
  WidgetFactory factory;
  const int inits = test_widgets::g_inits;
  Widget* a = factory.GetShared("Gadget", "k=1");
  Widget* b = factory.GetSharedFromSpec("Gadget:k=1");
  Widget* c = factory.GetShared("Gadget", "k=2");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Two Init calls: one each for "k=1" and "k=2"; b reuses a without another Init.
  EXPECT_EQ(test_widgets::g_inits - inits, 2);
  EXPECT_EQ(factory.GetShared("Nope", ""), nullptr);
  // Another factory of the same group shares the store.
  WidgetFactory other;
  // The store is keyed by group, type and options, not by factory object.
  EXPECT_EQ(other.GetShared("Gadget", "k=1"), a);
}

TEST(NLPComponentFactoryTest, SharedInstanceCreatedOnceAcrossThreads) {
  WidgetFactory factory;
  const int inits = test_widgets::g_inits;
  std::vector<Widget*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // The threads race on one key; the shared mutex lets one create and initialise it and the rest
    // find it.
    threads.emplace_back([&factory, &seen, i] { seen[i] = factory.GetShared("Gizmo", "t=1"); });
  }
  for (auto& t : threads) t.join();
  for (Widget* w : seen) EXPECT_EQ(w, seen[0]);
  EXPECT_EQ(test_widgets::g_inits - inits, 1);
}

TEST(NLPComponentFactoryTest, OwnedComponentsBySpecAndShortName) {
  const int live = test_widgets::g_live;
  {
    WidgetFactory factory;
    auto* gadget = new test_widgets::Gadget;
    // The test expects the short name "g" to find this component as well.
    factory.Register("Gadget/g:k=1", gadget);
    factory.Register("XWidget", new test_widgets::XWidget);
    EXPECT_EQ(factory.GetExistingComponent("Gadget/g:k=1"), gadget);
    EXPECT_EQ(factory.GetExistingComponent("g"), gadget);
    // "Gadget" is neither a registered spec nor a short name.
    EXPECT_EQ(factory.GetExistingComponent("Gadget"), nullptr);
    EXPECT_NE(factory.GetExistingComponent("XWidget"), nullptr);
    // Equal spec text hashes equally and so maps to the same mutex.
    EXPECT_EQ(factory.GetSpecMutex("a"), factory.GetSpecMutex("a"));
    EXPECT_NE(factory.GetSpecMutex("a"), factory.GetSpecMutex("b"));
    EXPECT_EQ(test_widgets::g_live - live, 2);
    factory.Clear();
    EXPECT_EQ(factory.GetExistingComponent("g"), nullptr);
    EXPECT_EQ(test_widgets::g_live, live);
    // Registered after Clear so that the destructor's deletion is what brings g_live back.
    factory.Register("Gadget/g", new test_widgets::Gadget);
  }
  EXPECT_EQ(test_widgets::g_live, live);
}

TEST(NLPComponentFactoryDeathTest, DoubleRegistrationIsFatal) {
  EXPECT_DEATH(
      {
        WidgetFactory factory;
        factory.Register("Gadget/g:k=1", new test_widgets::Gadget);
        factory.Register("Gadget/g:k=1", new test_widgets::Gadget);
      },
      "Check failed: gtl::InsertIfNotPresent\\(&components_, spec, component\\) Double "
      "insertion of component: Gadget/g:k=1");
  // A different spec with the same short name "g" is also fatal, and the message lists the known
  // short names.
  EXPECT_DEATH(
      {
        WidgetFactory factory;
        factory.Register("Gadget/g:k=1", new test_widgets::Gadget);
        factory.Register("XWidget/g", new test_widgets::XWidget);
      },
      "Double insertion of component: XWidget/g and shortname: g. Existing shortnames: \\[g\\]");
}

}  // namespace
