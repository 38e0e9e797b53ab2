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
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  std::string error;
  EXPECT_TRUE(CheckReadableFile(file, "phrases", &error));
  EXPECT_TRUE(CheckWritableDirectory(dir, "output-dir", &error));

  EXPECT_FALSE(CheckReadableFile(dir + "/missing.tsv", "phrases", &error));
  EXPECT_EQ(error, "cannot read " + dir + "/missing.tsv (--phrases): No such file or directory");
  EXPECT_FALSE(CheckReadableFile(dir, "arpa", &error));
  EXPECT_THAT(error, HasSubstr("(--arpa): it is a directory"));
  EXPECT_FALSE(CheckWritableDirectory(dir + "/missing", "output-dir", &error));
  EXPECT_EQ(error, "output directory " + dir +
                       "/missing (--output-dir): No such file or directory (create it first)");
  EXPECT_FALSE(CheckWritableDirectory(file, "output-dir", &error));
  EXPECT_THAT(error, HasSubstr("not a directory"));
  std::remove(file.c_str());
}

}  // namespace
}  // namespace tools
