// Loads the probe shared library built beside this test and checks that the
// registration made by a static initialiser of a module linked into it (an
// object nothing refers to) is present.
#include <dlfcn.h>

#include "gtest/gtest.h"

namespace {

TEST(RegistrationLinkTest, StaticRegistrationSurvivesInSharedLibrary) {
  void* library = dlopen(LV_REGISTRATION_PROBE_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Probe = int (*)(const char*);
  auto probe = reinterpret_cast<Probe>(dlsym(library, "lv_module_initializer_registered"));
  ASSERT_NE(probe, nullptr) << dlerror();
  EXPECT_EQ(probe("registration_probe"), 1);
  // Initialisers of the base library itself come along too.
  EXPECT_EQ(probe("logging"), 1);
  EXPECT_EQ(probe("command_line_flags_parsing"), 1);
  EXPECT_EQ(probe("not_registered_anywhere"), 0);
}

}  // namespace
