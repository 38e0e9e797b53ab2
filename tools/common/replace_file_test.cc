#include "tools/common/replace_file.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tools/common/flush_to_disk.h"

namespace {

// What the fsync calls of this program saw: the directories flushed, each
// with the contents the output file had at that moment; directory flushes
// fail with EIO while fail_directories is set.
struct DirectoryFlush {
  ino_t inode;
  std::string output_then;
};
std::string watched_output;
std::vector<DirectoryFlush> directory_flushes;
bool fail_directories = false;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Stands in for the C library's fsync in this test program.
extern "C" int fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    directory_flushes.push_back({st.st_ino, Contents(watched_output)});
    if (fail_directories) {
      errno = EIO;
      return -1;
    }
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace tools {
namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "replace_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    watched_output = dir_ + "out.seg";
    std::ofstream(watched_output) << "old";
    directory_flushes.clear();
    fail_directories = false;
  }
  void TearDown() override {
    fail_directories = false;
    unlink(watched_output.c_str());
    EXPECT_EQ(rmdir(dir_.c_str()), 0) << "a file was left in " << dir_;
  }
  ino_t DirInode() const {
    struct stat st;
    EXPECT_EQ(stat(dir_.c_str(), &st), 0);
    return st.st_ino;
  }
  std::string dir_;
};

// The rename is flushed: the output's directory is flushed after the new
// bytes are in place.
TEST_F(ReplaceFileTest, FlushesTheDirectoryAfterTheRename) {
  std::string error;
  ASSERT_TRUE(ReplaceFile(watched_output, "output", "new", &error)) << error;
  EXPECT_EQ(Contents(watched_output), "new");
  ASSERT_EQ(directory_flushes.size(), 1u);
  EXPECT_EQ(directory_flushes[0].inode, DirInode());
  EXPECT_EQ(directory_flushes[0].output_then, "new");
}

TEST_F(ReplaceFileTest, AFailedDirectoryFlushIsReported) {
  fail_directories = true;
  std::string error;
  EXPECT_FALSE(ReplaceFile(watched_output, "output", "new", &error));
  EXPECT_EQ(error, "cannot write " + watched_output + " (--output): cannot flush " + dir_ +
                       " to the disk: Input/output error");
  EXPECT_FALSE(FlushToDisk(dir_ + "missing", &error));
  EXPECT_EQ(error, "cannot flush " + dir_ + "missing to the disk: No such file or directory");
}

}  // namespace
}  // namespace tools
