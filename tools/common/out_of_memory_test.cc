#include "tools/common/out_of_memory.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <string>

#include "gtest/gtest.h"

namespace tools {
namespace {

// The one line names the program and the last step; the cleanup runs
// first, and the exit status is 1.
TEST(OutOfMemoryDeathTest, OneLineCleanupAndStatusOne) {
  const std::string marker = ::testing::TempDir() + "/out_of_memory_test.marker";
  FILE* f = fopen(marker.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EXIT(
      {
        ExitWhenMemoryRunsOut("some_tool");
        SetStep("reading " + std::string(500, 'x'));
        SetOutOfMemoryCleanup([&marker] { std::remove(marker.c_str()); });
        ExitOutOfMemory();
      },
      ::testing::ExitedWithCode(1),
      "^some_tool: out of memory while reading x{392}\n$");
  struct stat st;
  EXPECT_NE(stat(marker.c_str(), &st), 0) << "the cleanup did not run";
}

// A std::bad_alloc thrown by code itself ends the process the same way.
TEST(OutOfMemoryDeathTest, ThrownBadAllocEndsWithTheLine) {
  EXPECT_EXIT(RunExitingWhenMemoryRunsOut(
                  "some_tool", [](int, char**) -> int { throw std::bad_alloc(); }, 0, nullptr),
              ::testing::ExitedWithCode(1),
              "^some_tool: out of memory while reading the command line\n$");
}

}  // namespace
}  // namespace tools
