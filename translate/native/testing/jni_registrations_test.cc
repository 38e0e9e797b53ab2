// Loads the probe library (linked exactly as libtranslate_jni.so is) and runs
// every registration probe in it: the names each area registers at load time
// must have survived linking into a shared library.
#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>

#include "gtest/gtest.h"

namespace {

TEST(JniRegistrationsTest, EveryProbePasses) {
  void* lib = dlopen(LV_JNI_PROBE_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto count = reinterpret_cast<int (*)()>(dlsym(lib, "LvRegistrationProbeCount"));
  auto run = reinterpret_cast<int (*)(int, char*, size_t)>(dlsym(lib, "LvRunRegistrationProbe"));
  ASSERT_NE(count, nullptr);
  ASSERT_NE(run, nullptr);
  // One probe per probe module listed in the build: a module whose probe was
  // dropped by the linker shows up here.
  EXPECT_EQ(count(), LV_JNI_PROBE_MODULES);
  for (int i = 0; i < count(); ++i) {
    char report[4096];
    EXPECT_EQ(run(i, report, sizeof(report)), 1) << report;
  }
}

}  // namespace
