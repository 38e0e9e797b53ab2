/*
 * Checks the exact error texts of the path checks on a temporary regular file, the temporary
 * directory, a missing path and a named pipe. The expected strings pin the "path (--option)
 * reason" layout, the "output directory ... (create it first)" form and the reason texts for
 * non-regular files.
 */
#include "tools/common/file_checks.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace tools {
namespace {

using ::testing::HasSubstr;

TEST(FileChecksTest, ErrorsNamePathOptionAndReason) {
  const std::string dir = ::testing::TempDir();
  const std::string file = dir + "/file_checks_test.txt";
  // Creates an empty regular file in the temporary directory.
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  std::string error;
  EXPECT_TRUE(CheckReadableFile(file, "phrases", &error));
  EXPECT_TRUE(CheckWritableDirectory(dir, "output-dir", &error));

  EXPECT_FALSE(CheckReadableFile(dir + "/missing.tsv", "phrases", &error));
  EXPECT_EQ(error, dir + "/missing.tsv (--phrases) cannot be opened: No such file or directory");
  EXPECT_FALSE(CheckReadableFile(dir, "arpa", &error));
  EXPECT_EQ(error, dir + " (--arpa) is a directory, not a regular file");
  // An existing directory fails CheckWritableFile's mode test before its parent directory is
  // looked at.
  EXPECT_FALSE(CheckWritableFile(dir, "output", &error));
  EXPECT_EQ(error, dir + " (--output) is a directory, not a regular file");
  EXPECT_FALSE(CheckWritableDirectory(dir + "/missing", "output-dir", &error));
  EXPECT_EQ(error, "output directory " + dir +
                       "/missing (--output-dir): No such file or directory (create it first)");
  // A regular file given as the output directory fails the S_ISDIR test.
  EXPECT_FALSE(CheckWritableDirectory(file, "output-dir", &error));
  EXPECT_THAT(error, HasSubstr("not a directory"));
  std::remove(file.c_str());
}

// A named pipe with no writer would stall an open() or read() that waits
// for one; the checks refuse it at once.
TEST(FileChecksTest, NamedPipesAreRefusedWithoutWaiting) {
  const std::string fifo = ::testing::TempDir() + "/file_checks_test.fifo";
  // Clears a leftover path first, since mkfifo fails if the name already exists.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  // No writer is ever opened on the pipe, so this call would wait if the check opened the file.
  EXPECT_FALSE(CheckReadableFile(fifo, "phrases", &error));
  EXPECT_EQ(error, fifo + " (--phrases) is a named pipe, not a regular file");
  EXPECT_FALSE(CheckWritableFile(fifo, "output", &error));
  EXPECT_EQ(error, fifo + " (--output) is a named pipe, not a regular file");
  std::remove(fifo.c_str());
}

}  // namespace
}  // namespace tools
