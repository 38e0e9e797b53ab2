/*
 * Tests the /proc helpers. Map parsing is checked against fixture files written to the test temp
 * directory, including a skipped unparsable line, an empty name, a last line without a newline and
 * an overlong line. Further tests cover iterating the process's own map, a missing file, proc-file
 * names and capped reads, the fatal check on names that do not fit, and map-line formatting.
 * ReadAll drives NextExt through the path constructor and copies each line's fields.
 */
#include "base/sysinfo.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "gtest/gtest.h"

namespace {

std::string WriteFixture(const std::string& text) {
  // One name per process. Each test overwrites and then removes it.
  std::string path = ::testing::TempDir() + "/maps_fixture_" + std::to_string(getpid());
  FILE* f = fopen(path.c_str(), "w");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

struct MapLine {
  uint64_t start, end, offset;
  int64_t inode;
  std::string flags, name;
  uint32_t dev;
};

std::vector<MapLine> ReadAll(const std::string& path) {
  std::vector<MapLine> lines;
  ProcMapsIterator it(path.c_str(), nullptr);
  EXPECT_TRUE(it.Valid());
  MapLine line;
  char *flags, *name;
  while (it.NextExt(&line.start, &line.end, &flags, &line.offset, &line.inode, &name,
                    &line.dev)) {
    // Copied at once because flags and name point into the iterator's buffer and change on the
    // next call.
    line.flags = flags;
    line.name = name;
    lines.push_back(line);
  }
  return lines;
}

TEST(ProcMapsIteratorTest, ParsesFixtureLines) {
  // The unparsable line is skipped. The trailing space after inode 0 gives an empty name. The last
  // line has no newline but is still read through the sentinel. "103" parses as a three-digit hex
  // major.
  const std::string path = WriteFixture(
      "00400000-00452000 r-xp 00000000 08:02 173521      /usr/bin/dbus-daemon\n"
      "this line does not parse\n"
      "7ffd1c000000-7ffd1c021000 rw-p 00001000 00:00 0 \n"
      "ffffffffff600000-ffffffffff601000 --xp 00000000 103:1a 12 [vsyscall]");
  const std::vector<MapLine> lines = ReadAll(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].start, 0x400000u);
  EXPECT_EQ(lines[0].end, 0x452000u);
  EXPECT_EQ(lines[0].flags, "r-xp");
  EXPECT_EQ(lines[0].inode, 173521);
  EXPECT_EQ(lines[0].name, "/usr/bin/dbus-daemon");
  // Compared through ProcMapDevice, so the expectation follows the same bit layout.
  EXPECT_EQ(lines[0].dev, ProcMapDevice(8, 2));
  EXPECT_EQ(lines[1].start, 0x7ffd1c000000u);
  EXPECT_EQ(lines[1].offset, 0x1000u);
  EXPECT_EQ(lines[1].name, "");
  EXPECT_EQ(lines[2].end, 0xffffffffff601000u);
  EXPECT_EQ(lines[2].name, "[vsyscall]");
  EXPECT_EQ(lines[2].dev, ProcMapDevice(0x103, 0x1a));
  unlink(path.c_str());
}

TEST(ProcMapsIteratorTest, OverlongLineIsCutAtTheBufferEnd) {
  // The name alone is longer than the buffer, so the first line is cut. Its tail comes back as
  // further text, so only at least two lines are asserted and the short line must come last.
  const std::string long_name(ProcMapsIterator::kBufferSize + 100, 'n');
  const std::string path = WriteFixture("1000-2000 r--p 00000000 00:00 1 /" + long_name +
                                        "\n3000-4000 r--p 00000000 00:00 2 /short\n");
  const std::vector<MapLine> lines = ReadAll(path);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].start, 0x1000u);
  EXPECT_LT(lines[0].name.size(), static_cast<size_t>(ProcMapsIterator::kBufferSize));
  EXPECT_EQ(lines.back().name, "/short");
  unlink(path.c_str());
}

TEST(ProcMapsIteratorTest, OwnProcessAndMissingFile) {
  char buffer[ProcMapsIterator::kBufferSize];
  // A caller buffer must hold kBufferSize bytes.
  ProcMapsIterator own(0, buffer);
  ASSERT_TRUE(own.Valid());
  uint64_t start, end;
  char* flags;
  int count = 0;
  // Any output may be null.
  while (own.Next(&start, &end, &flags, nullptr, nullptr, nullptr)) {
    EXPECT_LT(start, end);
    ++count;
  }
  EXPECT_GT(count, 3);
  ProcMapsIterator missing("/nonexistent/maps", nullptr);
  EXPECT_FALSE(missing.Valid());
  EXPECT_FALSE(missing.Next(&start, &end, &flags, nullptr, nullptr, nullptr));
}

TEST(SysinfoTest, ProcFileNamesAndReads) {
  char name[64];
  ProcFileName("/proc/%d/task/%d/maps", 0, name, sizeof(name));
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(std::string(name), "/proc/" + pid + "/task/" + pid + "/maps");
  std::string text;
  EXPECT_GT(ReadProcFile("/proc/%d/status", 0, 16, &text), 0);
  EXPECT_LE(text.size(), 16u);
  // output is cleared before the open, so a failed read leaves it empty.
  EXPECT_EQ(ReadProcFile("/proc/%d/no_such_file", 0, 16, &text), -1);
  EXPECT_TRUE(text.empty());
  // Eight bytes cannot hold the name, so the CHECK fails and its expression text appears in the
  // message.
  EXPECT_DEATH(ProcFileName("/proc/%d/task/%d/maps", 0, name, 8),
               "snprintf\\(buf, buf_size, spec, pid, pid\\) < buf_size");
}

TEST(SysinfoTest, FormatsMapLines) {
  char buffer[256];
  // Addresses pad to at least eight hex digits and wider ones print in full. The inode is
  // left-justified in 11 columns, and "r-x" gains 'p'.
  int n = FormatProcMapLine(buffer, sizeof(buffer), 0x1000, 0x7ffd1c021000, "r-x", 0x10, 42,
                            "/lib/x.so", ProcMapDevice(8, 2));
  EXPECT_EQ(std::string(buffer, n),
            "00001000-7ffd1c021000 r-xp 00000010 08:02 42          /lib/x.so\n");
  // 's' becomes '-'. An empty name leaves only the inode padding before the newline.
  n = FormatProcMapLine(buffer, sizeof(buffer), 0, 1, "rw-s", 0, 0, "", 0);
  EXPECT_EQ(std::string(buffer, n), "00000000-00000001 rw-- 00000000 00:00 0           \n");
  // Ten bytes cannot hold the line, so 0 is returned.
  EXPECT_EQ(FormatProcMapLine(buffer, 10, 0, 1, "rw-p", 0, 0, "", 0), 0);
}

}  // namespace
