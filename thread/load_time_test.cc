// Loads the probe shared library (the base runtime's load-time modules
// linked whole into a .so, as into the translation library) in a child
// process: loading must succeed silently and leave its registrations.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

TEST(LoadTimeTest, LoadingRunsEveryInitialiserSilently) {
  EXPECT_EXIT(
      {
        void* library = dlopen(LV_LOAD_TIME_PROBE_SO, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) std::exit(2);
        auto name = reinterpret_cast<const char* (*)()>(
            dlsym(library, "lv_load_time_thread_name"));
        auto ready = reinterpret_cast<int (*)()>(dlsym(library, "lv_load_time_tables_ready"));
        if (name == nullptr || ready == nullptr) std::exit(3);
        if (strcmp(name(), "main") != 0) std::exit(4);
        std::exit(ready() == 1 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), ::testing::IsEmpty());
}

}  // namespace
