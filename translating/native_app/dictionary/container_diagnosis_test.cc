/*
 * Tests DiagnoseContainers on pairs of files built with ContainerWriter: one file holds a
 * shared-words segment, and the other holds a phrases segment tied to it through the value
 * AddSegment returns. Each damaged case is first confirmed to be refused by ValidateContainers.
 * The diagnosis must then name the expected file and begin with the expected reason. Sound files
 * must yield no finding, and a buffer too short for a header must be named together with its size.
 */
#include "translating/native_app/dictionary/container_diagnosis.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict {
namespace {

using fixtures::BuildSegment;
using fixtures::ContainerWriter;
using fixtures::SegmentSpec;

SegmentSpec Seg(uint16_t type, uint16_t depend_src_type = 0, uint32_t depend_src = 0) {
  SegmentSpec s;
  s.type = type;
  s.depend_src_type = depend_src_type;
  s.depend_src = depend_src;
  // Every segment gets the same 4-byte payload unless the caller replaces it.
  s.payload = "word";
  return s;
}

std::vector<DictBuffer> Buffers(const std::vector<std::string>& files) {
  std::vector<DictBuffer> buffers;
  for (const std::string& f : files) {
    buffers.push_back({reinterpret_cast<const uint8_t*>(f.data()),
                       static_cast<uint32_t>(f.size())});
  }
  return buffers;
}

// Two files of one build: shared words in the first, phrases that depend on
// them in the second. Segment 0 of each file starts at byte 48.
struct Build {
  std::string both, from;
};
Build OneBuild(const std::string& payload = "word") {
  ContainerWriter both("en", "es");
  SegmentSpec words = Seg(kSharedWordsLangA);
  words.payload = payload;
  // This value becomes the phrases segment's depend_src and ties the two files together; a
  // different payload changes it, which the different-builds case relies on.
  const uint32_t words_sum = both.AddSegment(words);
  ContainerWriter from("en", "es");
  from.AddSegment(Seg(kPhrasesLangA, kSharedWordsLangA, words_sum));
  return {both.Finish(), from.Finish()};
}

void SetU32(std::string* file, size_t at, uint32_t value) {
  WriteU32(reinterpret_cast<uint8_t*>(&(*file)[at]), value);
}

TEST(DiagnoseContainersTest, NamesTheFileAndTheReason) {
  const Build good = OneBuild();
  const struct Case {
    const char* name;
    std::string both, from;
    size_t file;
    const char* reason;
  } cases[] = {
      {"truncated", good.both.substr(0, 64), good.from, 0,
       "is truncated: its header says"},
      {"no signature", "x" + good.both.substr(1), good.from, 0,
       "does not start with a dictionary file's signature"},
      {"file checksum",
       [&] {
         std::string f = good.both;
         // Byte 60 is segment 0's checksum field (48 + 12); flipping a bit there breaks the file's
         // sum, which is checked before any segment.
         f[60] ^= 1;
         return f;
       }(),
       good.from, 0, "fails its checksum: bytes of it were changed or lost"},
      {"segment checksum", good.both,
       [&] {
         // Inside segment 0's dependency header; the file's checksum repaired.
         std::string f = good.from;
         f[48 + 20] ^= 1;
         // Without this repair the header stage would report the file checksum first.
         fixtures::RefreshFileChecksum(&f);
         return f;
       }(),
       1, "holds segment 0 (PhrasesLangA, at byte 48) that fails its checksum"},
      {"other languages", good.both, ContainerWriter("de", "en").Finish(), 1,
       "is made for the languages de and en, the first file for en and es"},
      {"newer file version", good.both, ContainerWriter("en", "es", 2).Finish(), 1,
       "has major version 2; this version of the library reads version 1"},
      {"newer segment version",
       [&] {
         // Major version 2, its checksum field compensated: every sum holds.
         std::string f = good.both;
         f[48 + kSegmentMajorOffset] = 2;
         // The major version is byte 2 of the segment's first little-endian word, so raising it
         // from 1 to 2 adds 0x10000 to the sum; subtracting that from the checksum keeps both the
         // segment's sum and the file's sum at all ones.
         SetU32(&f, 48 + kSegmentChecksumOffset,
                ReadU32(reinterpret_cast<const uint8_t*>(&f[48 + kSegmentChecksumOffset])) -
                    0x10000);
         return f;
       }(),
       good.from, 0,
       "holds segment 0 (SharedWordsLangA, at byte 48) of version 2.0; this version of the "
       "library reads version 1"},
      {"different builds", OneBuild("other").both, good.from, 1,
       "holds segment 0 (PhrasesLangA, at byte 48) that depends on a segment none of the files "
       "holds: the files do not make one dictionary"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> files = {c.both, c.from};
    // Every case is one the validation refuses.
    std::vector<SegmentEntry> table;
    std::ostream no_dump(nullptr);
    // Only the refusal matters here; the table and the discarding stream are required by the call.
    EXPECT_FALSE(ValidateContainers(Buffers(files), &table, no_dump)) << c.name;
    const auto finding = DiagnoseContainers(Buffers(files));
    ASSERT_TRUE(finding.has_value()) << c.name;
    EXPECT_EQ(finding->file, c.file) << c.name;
    // rfind(reason, 0) == 0 holds only when the finding starts with the expected text, so the rest
    // of each reason need not match.
    EXPECT_EQ(finding->reason.rfind(c.reason, 0), 0u) << c.name << ": " << finding->reason;
  }
}

TEST(DiagnoseContainersTest, SoundFilesHaveNoFinding) {
  const Build good = OneBuild();
  EXPECT_FALSE(DiagnoseContainers(Buffers({good.both, good.from})).has_value());
  // A short buffer is named, never read past.
  const std::string tiny(8, '\0');
  // Eight bytes is below kMinFileSize, so the header stage stops before reading any field.
  const auto finding = DiagnoseContainers({{reinterpret_cast<const uint8_t*>(tiny.data()), 8}});
  ASSERT_TRUE(finding.has_value());
  EXPECT_EQ(finding->reason, "is too short for a dictionary file (8 bytes)");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
