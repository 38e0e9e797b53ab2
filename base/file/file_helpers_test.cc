/*
 * Tests the whole-file helpers inside a fresh temporary directory for each test. The cases cover a
 * round trip of writing, reading, the existence test and removal; missing, empty and directory
 * paths; paths that are no regular file or that could block; a write to a full device; and reading
 * through an installed asset manager before the file system. SetUp creates the directory and
 * TearDown deletes it, so every test starts empty and Path() names files inside it. Each failing
 * read is also checked to leave its output untouched.
 */
#include "base/file/file_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/file/asset_manager.h"
#include "gtest/gtest.h"

namespace file {
namespace {

class FileHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the template must be a writable array rather than
    // a pointer to a string literal.
    char tmpl[] = "/tmp/file_helpers_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The single quotes pass the directory to the shell as one word; ASSERT_EQ fails the test if
    // removal returns nonzero.
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string Path(const std::string& name) { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(FileHelpersTest, WriteReadRemoveRoundTrip) {
  const std::string path = Path("a.bin");
  // The constructor with a length keeps the embedded NUL and the 0xff byte, which a C-string
  // constructor would cut at the NUL, so the round trip checks binary content.
  const std::string content("x\0y\xff", 4);
  ASSERT_TRUE(WriteFile(path, content.data(), content.size()));

  // Starting from 100 bytes shows that ReadFileToBuffer resizes the buffer to the file's 4 bytes
  // instead of writing over its front.
  std::vector<char> out(100, 'z');  // overwritten and shrunk
  ASSERT_TRUE(ReadFileToBuffer(path, &out));
  EXPECT_EQ(std::string(out.begin(), out.end()), content);

  // Replacing the content of an existing file.
  ASSERT_TRUE(WriteFile(path, "q", 1));
  ASSERT_TRUE(ReadFileToBuffer(path, &out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "q");

  // is_dir starts true so the check proves FileExists writes false for a regular file rather than
  // leaving the value alone.
  bool is_dir = true;
  EXPECT_TRUE(FileExists(path, &is_dir));
  EXPECT_FALSE(is_dir);
  EXPECT_TRUE(RemoveFile(path));
  EXPECT_FALSE(FileExists(path, nullptr));
  // A second removal of the same path fails because remove() finds nothing.
  EXPECT_FALSE(RemoveFile(path));
}

TEST_F(FileHelpersTest, MissingEmptyAndDirectory) {
  std::vector<char> out = {'k', 'e', 'e', 'p'};
  EXPECT_FALSE(ReadFileToBuffer(Path("missing"), &out));
  // A failed read leaves the four bytes of "keep" in place.
  EXPECT_EQ(out.size(), 4u);
  bool is_dir = true;
  EXPECT_FALSE(FileExists(Path("missing"), &is_dir));
  // FileExists clears *is_directory even when it returns false.
  EXPECT_FALSE(is_dir);

  // A null pointer with length zero creates an empty file, and reading it succeeds with an empty
  // buffer, so size zero is not a failure.
  ASSERT_TRUE(WriteFile(Path("empty"), nullptr, 0));
  EXPECT_TRUE(ReadFileToBuffer(Path("empty"), &out));
  EXPECT_TRUE(out.empty());

  // A directory exists but is reported as one and has no content to read.
  out = {'k'};
  EXPECT_TRUE(FileExists(dir_, &is_dir));
  EXPECT_TRUE(is_dir);
  EXPECT_FALSE(ReadFileToBuffer(dir_, &out));
  EXPECT_EQ(out.size(), 1u);

  // Missing parent directories are not created, so the open fails and no file appears.
  EXPECT_FALSE(WriteFile(Path("no/such/dir/file"), "a", 1));
  EXPECT_FALSE(FileExists(Path("no/such/dir/file"), nullptr));
}

// Nothing but a regular file is read, and no kind of path blocks: a named
// pipe without a writer would stall a plain open forever.
TEST_F(FileHelpersTest, OnlyRegularFilesAreReadAndNothingBlocks) {
  // A pipe with no writer, a link to it, a link to nothing and a link to itself.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink(Path("fifo").c_str(), Path("to_fifo").c_str()), 0);
  ASSERT_EQ(symlink(Path("gone").c_str(), Path("dangling").c_str()), 0);
  ASSERT_EQ(symlink(Path("loop").c_str(), Path("loop").c_str()), 0);
  // exists is what FileExists must return; why is the exact reason text ReadFileToString must
  // give.
  struct Case {
    std::string path;
    bool exists;
    const char* why;
  } cases[] = {
      {Path("fifo"), true, "is a named pipe, not a regular file"},
      {Path("to_fifo"), true, "is a named pipe, not a regular file"},
      {dir_, true, "is a directory, not a regular file"},
      {"/dev/null", true, "is a device, not a regular file"},
      {Path("dangling"), false, "cannot be opened: No such file or directory"},
      {Path("loop"), false, "cannot be opened: Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    std::string out = "keep";
    std::string why;
    EXPECT_FALSE(ReadFileToString(c.path, &out, &why)) << c.path;
    EXPECT_EQ(out, "keep") << c.path;
    EXPECT_EQ(why, c.why) << c.path;
    // Links are followed: to_fifo behaves as the pipe, while dangling and loop cannot be opened
    // and so do not exist; the pipe, the directory and /dev/null exist although none of them can
    // be read.
    EXPECT_EQ(FileExists(c.path, nullptr), c.exists) << c.path;
  }
}

TEST_F(FileHelpersTest, WriteThatCannotBeCompletedFails) {
  // The device opens for writing but has no room for the bytes.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // Every write to /dev/full fails for lack of space, so WriteFile must return false because not
  // all bytes were written.
  EXPECT_FALSE(WriteFile("/dev/full", "abc", 3));
}

// An asset manager backed by a map of strings: a handle points at the stored string, every
// requested name is recorded, and open_count counts successful opens minus closes.
class FakeAssets : public AssetManager {
 public:
  std::map<std::string, std::string> assets;
  std::vector<std::string> opened;
  int open_count = 0;

  void* Open(const char* name, int mode) override {
    EXPECT_EQ(mode, kAssetModeBuffer);
    // The name is recorded before the lookup, so misses show in opened as well.
    opened.push_back(name);
    auto it = assets.find(name);
    if (it == assets.end()) return nullptr;
    ++open_count;
    return &it->second;
  }
  const void* GetBuffer(void* asset) override {
    return static_cast<std::string*>(asset)->data();
  }
  int64_t GetLength(void* asset) override {
    return static_cast<std::string*>(asset)->size();
  }
  void Close(void*) override { --open_count; }
};

TEST_F(FileHelpersTest, AssetsServeFirstThenFileSystem) {
  FakeAssets fake;
  fake.assets["data/dict.bin"] = "from assets";
  ASSERT_TRUE(WriteFile(Path("real"), "from disk", 9));
  // SetAssetManager returns the previous manager; null confirms that none was installed before.
  ASSERT_EQ(SetAssetManager(&fake), nullptr);

  std::vector<char> out;
  ASSERT_TRUE(ReadFileToBuffer("/data/dict.bin", &out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "from assets");
  EXPECT_TRUE(FileExists("/data/dict.bin", nullptr));
  // The path reaches the asset manager with its one leading '/' removed.
  EXPECT_EQ(fake.opened[0], "data/dict.bin");
  // A balance of zero shows that the open asset was closed after reading.
  EXPECT_EQ(fake.open_count, 0);

  // No such asset: the same absolute path is read from the file system.
  ASSERT_TRUE(ReadFileToBuffer(Path("real"), &out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "from disk");
  // Even a path that is read from disk is first asked of the asset manager, without its leading
  // slash.
  EXPECT_EQ(fake.opened.back(), Path("real").substr(1));

  // Uninstalling restores plain disk reads for later tests, and getting back the fake confirms it
  // was the installed manager.
  EXPECT_EQ(SetAssetManager(nullptr), &fake);
}

}  // namespace
}  // namespace file
