/*
 * Checks build ids on containers made by the test writer. Each build has three single-word-list
 * files whose ids come from AddBuildId. The tests check that the marked files still pass container
 * validation and that ReadBuildId tells builds apart. A table of file mixes then checks which ones
 * FindMixedBuilds reports, and which it leaves to the validation.
 */
#include "translating/native_app/dictionary/build_id.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/testing/build_id_writer.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict {
namespace {

// A file with one word list holding `word`.
std::string File(const std::string& word) {
  // Every file has the same pair and one word-list segment; only the word differs.
  fixtures::ContainerWriter writer("de", "en");
  fixtures::SegmentSpec words;
  words.type = kSharedWordsLangA;
  words.nextnum = 3;
  words.payload = word;
  writer.AddSegment(words);
  return writer.Finish();
}

std::vector<DictBuffer> Buffers(const std::vector<std::string>& files) {
  std::vector<DictBuffer> buffers;
  for (const std::string& f : files) {
    // Each buffer points into its string, so the strings must outlive the buffers, as they do
    // while builds or cases is alive.
    buffers.push_back({reinterpret_cast<const uint8_t*>(f.data()), static_cast<uint32_t>(f.size())});
  }
  return buffers;
}

// Three files of one build, and three of another.
struct Builds {
  // The two builds differ only in the second file's word.
  std::vector<std::string> a = {File("haus"), File("house"), File("")};
  std::vector<std::string> b = {File("haus"), File("home"), File("")};
  Builds() {
    // All three files of a build are marked together, so they carry one id.
    fixtures::AddBuildId({&a[0], &a[1], &a[2]});
    fixtures::AddBuildId({&b[0], &b[1], &b[2]});
  }
};

TEST(BuildIdTest, WrittenIdsAreValidContainersAndAgree) {
  const Builds builds;
  std::vector<SegmentEntry> table;
  EXPECT_TRUE(ValidateContainers(Buffers(builds.a), &table));
  EXPECT_EQ(table.size(), 9u);
  EXPECT_FALSE(FindMixedBuilds(Buffers(builds.a)).has_value());
  // The third file is identical in both builds, yet its ids differ, since the id covers all three
  // files.
  const FileBuildId a = ReadBuildId(Buffers(builds.a)[2]);
  const FileBuildId b = ReadBuildId(Buffers(builds.b)[2]);
  EXPECT_EQ(a.kind, FileBuildId::kId);
  EXPECT_EQ(a.id.size(), kBuildIdSize);
  // The builds differ in one file; every file's id tells them apart.
  EXPECT_NE(a.id, b.id);
}

TEST(BuildIdTest, MixesAreFoundAndFilesWithoutIdsPass) {
  const Builds builds;
  const std::vector<std::string> old_files = {File("haus"), File("house"), File("")};
  // The changed byte breaks the segment's checksum, so ReadBuildId reports the file unreadable.
  std::string damaged_id = builds.b[0];
  damaged_id[damaged_id.size() - 20] ^= 1;  // inside the id, before End
  std::string unwalkable = builds.b[0];
  // With the first segment's length changed, the case table expects this file to pass, leaving it
  // to the validation.
  unwalkable[kFileHeaderSize + kSegmentLengthOffset] ^= 1;  // first segment's length
  using Pair = std::pair<size_t, size_t>;
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::optional<Pair> mixed;
  } cases[] = {
      {"one build", builds.b, std::nullopt},
      {"written before ids", old_files, std::nullopt},
      {"from of another build", {builds.a[0], builds.b[1], builds.a[2]}, Pair{0, 1}},
      {"both of another build", {builds.b[0], builds.a[1], builds.a[2]}, Pair{0, 1}},
      {"update of another build", {builds.a[0], builds.a[1], builds.b[2]}, Pair{0, 2}},
      {"old update", {builds.a[0], builds.a[1], old_files[2]}, Pair{0, 2}},
      {"old both", {old_files[0], builds.a[1], builds.a[2]}, Pair{0, 1}},
      // Left to the container validation, which names the damage.
      {"damaged id", {damaged_id, builds.a[1], builds.a[2]}, std::nullopt},
      {"unwalkable", {unwalkable, builds.a[1], builds.a[2]}, std::nullopt},
      {"truncated", {builds.a[0].substr(0, 40), builds.b[1], builds.a[2]}, std::nullopt},
  };
  // A reported pair always starts at 0, because every file is compared with the first. A file cut
  // to 40 bytes cannot be walked, so its set passes even with another build's file in it.
  for (const auto& c : cases) {
    EXPECT_EQ(FindMixedBuilds(Buffers(c.files)), c.mixed) << c.name;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
