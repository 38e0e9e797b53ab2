/*
 * Tests the initialiser registry against the registrations made at load: the logging module's, the
 * two about command-line parsing, and one defined in this file. It checks that they are present
 * and have not run, that running the logging initialiser applies the vmodule setting, and that the
 * start-up state stays false. Death tests check that duplicate registrations and the command-line
 * initialisers end the process with their exact messages.
 */
#include "base/harbecinit.h"

#include "base/init_harbec.h"
#include "base/vlog_is_on.h"
#include "gtest/gtest.h"

namespace {

void Nothing() {}

// Raised only if this file's initialiser runs, so it must stay 0.
int test_initializer_runs = 0;

}  // namespace

// Expands at namespace scope to a function in an anonymous namespace and a static
// ModuleInitializer of type "module" named "harbecinit_test_module".
REGISTER_MODULE_INITIALIZER(harbecinit_test_module, ++test_initializer_runs);

namespace {

TEST(HarbecInitTest, LoadTimeRegistrationsArePresentAndNotRun) {
  for (const char* name : {"logging", "command_line_flags_parsing",
                           "command_line_flags_parsed", "harbecinit_test_module"}) {
    const base::ModuleInitializer* init = base::FindModuleInitializer("module", name);
    ASSERT_NE(init, nullptr) << name;
    EXPECT_EQ(init->type(), "module");
    EXPECT_EQ(init->name(), name);
    EXPECT_NE(init->function(), nullptr);
  }
  EXPECT_EQ(test_initializer_runs, 0);
  // A lookup must match both the type and the name, so an unknown name or another type gives null.
  EXPECT_EQ(base::FindModuleInitializer("module", "no_such_initializer"), nullptr);
  EXPECT_EQ(base::FindModuleInitializer("other_type", "logging"), nullptr);
}

TEST(HarbecInitTest, TheLoggingInitializerParsesTheVmoduleSetting) {
  // The initialiser is run by hand; clearing the setting afterwards leaves the parsed level in
  // place, and SetVLOGLevel is expected to report the 2 the parse gave module initparsed.
  base::vmodule_setting = "initparsed=2";
  base::FindModuleInitializer("module", "logging")->function()();
  base::vmodule_setting = "";
  EXPECT_EQ(base::SetVLOGLevel("initparsed", 0), 2);
}

TEST(HarbecInitTest, StartupStateStaysFalse) {
  const base::StartupState state = base::GetStartupState();
  EXPECT_FALSE(state.doing_command_line_flags_parsing);
  EXPECT_FALSE(state.after_command_line_flags_parsing);
  EXPECT_FALSE(state.reserved);
}

TEST(HarbecInitDeathTest, DistinctObjectsWithTheSameNameEndTheProcess) {
  // Each death test runs in a child process, so the deliberate duplicates end only that child. The
  // expected text carries both object addresses from CHECK_EQ.
  EXPECT_DEATH(
      {
        new base::ModuleInitializer("module", "twin", &Nothing);
        new base::ModuleInitializer("module", "twin", &Nothing);
      },
      "harbecinit\\.cc:[0-9]+\\] Check failed: idata->initializer_obj == init "
      "\\(0x[0-9a-f]+ vs\\. 0x[0-9a-f]+\\) There is more than one initializer with name "
      "'twin'\n");
}

// Registering the same object again passes the address check but trips the constructed flag.
TEST(HarbecInitDeathTest, TheSameObjectTwiceEndsTheProcess) {
  EXPECT_DEATH(
      {
        auto* init = new base::ModuleInitializer("module", "again", &Nothing);
        base::RegisterModuleInitializer(init, "module", "again", &Nothing);
      },
      "Check failed: !idata->initializer_obj_constructed : Multiple occurrences of "
      "initializer 'again'\n");
  // A null name appears as "(null)" in the message.
  EXPECT_DEATH(
      {
        auto* init = new base::ModuleInitializer("other", nullptr, &Nothing);
        base::RegisterModuleInitializer(init, "other", nullptr, &Nothing);
      },
      "Multiple occurrences of initializer '\\(null\\)'\n");
}

// No start-up routine sets the flags, so each initialiser's CHECK fails when called here.
TEST(HarbecInitDeathTest, RequireInitializersEndTheProcessOutsideStartup) {
  EXPECT_DEATH(base::FindModuleInitializer("module", "command_line_flags_parsing")->function()(),
               "init_harbec\\.cc:[0-9]+\\] Check failed: doing_command_line_flags_parsing "
               "Can't call REQUIRE_MODULE_INITIALIZED\\(command_line_flags_parsing\\): "
               "InitHarbec does it for you\\.\n");
  EXPECT_DEATH(base::FindModuleInitializer("module", "command_line_flags_parsed")->function()(),
               "Check failed: after_command_line_flags_parsing "
               "Can't call REQUIRE_MODULE_INITIALIZED\\(command_line_flags_parsed\\): "
               "InitHarbec does it for you\\.\n");
}

}  // namespace
