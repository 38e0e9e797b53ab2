// Registrations made by static initialisers survive linking into a shared
// library: the library is loaded with dlopen and lists its keys.
#include <dlfcn.h>

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(RegistrarSharedLibraryTest, RegisteredKeysAreListedThroughTheLibrary) {
  void* library = dlopen(REGISTRAR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using ListFunction = const char* (*)();
  auto list = reinterpret_cast<ListFunction>(dlsym(library, "ListPluginComponents"));
  ASSERT_NE(list, nullptr) << dlerror();
  EXPECT_EQ(std::string(list()), "test::Plugin::PluginComponent");
}

}  // namespace
