#include "translating/native_app/dictionary/container_validation.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/android/log.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict {
namespace {

using fixtures::ContainerWriter;
using fixtures::RefreshFileChecksum;
using fixtures::RefreshSegmentChecksum;
using fixtures::SegmentSpec;

// Files copied into heap blocks of their exact size, so that any read past
// a buffer is caught by AddressSanitizer.
class Files {
 public:
  explicit Files(const std::vector<std::string>& contents) {
    for (const std::string& c : contents) {
      blocks_.emplace_back(new uint8_t[c.size() ? c.size() : 1]);
      std::copy(c.begin(), c.end(), blocks_.back().get());
      buffers_.push_back({blocks_.back().get(), static_cast<uint32_t>(c.size())});
    }
  }
  const std::vector<DictBuffer>& buffers() const { return buffers_; }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::vector<DictBuffer> buffers_;
};

bool Validate(const std::vector<std::string>& contents, std::string* out = nullptr,
              std::vector<SegmentEntry>* table_out = nullptr) {
  Files files(contents);
  std::vector<SegmentEntry> table;
  std::ostringstream dump;
  const bool ok = ValidateContainers(files.buffers(), &table, dump);
  if (out) *out = dump.str();
  if (table_out) *table_out = table;
  return ok;
}

SegmentSpec Seg(uint16_t type, uint32_t first = 0, uint32_t next = 0) {
  SegmentSpec s;
  s.type = type;
  s.firstnum = first;
  s.nextnum = next;
  return s;
}

std::string Simple(const std::string& a = "en", const std::string& b = "es") {
  return ContainerWriter(a, b).Finish();
}

void SetU32(std::string* f, size_t offset, uint32_t v) {
  WriteU32(reinterpret_cast<uint8_t*>(&(*f)[offset]), v);
}

TEST(WordSumTest, SumsWholeLittleEndianWords) {
  const uint8_t bytes[] = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 7, 7};
  EXPECT_EQ(WordSum(bytes, 3), 0u);
  EXPECT_EQ(WordSum(bytes, 10), 0u);  // 1 + 0xffffffff wraps; the tail is ignored
  EXPECT_EQ(ComplementedWordSum(bytes, 2), 0xffffffffu);
  std::vector<uint8_t> many(4 * 37, 0);
  for (size_t i = 0; i < many.size(); i += 4) many[i] = 2;
  EXPECT_EQ(WordSum(many.data(), many.size()), 74u);
}

// Sums taken once while walking the segments must equal the direct sums,
// also where the segments stop tiling the file in whole words.
TEST(SumFilesTest, SharedSumsEqualDirectSums) {
  ContainerWriter writer("en", "es");
  SegmentSpec words = Seg(kSharedWordsLangA, 2, 5);
  words.payload = "abcdefgh";
  writer.AddSegment(words);
  const std::string good = writer.Finish();
  std::string odd_length = good;  // first segment claims 2 bytes more
  SetU32(&odd_length, kFileHeaderSize + kSegmentLengthOffset,
         ReadU32(reinterpret_cast<const uint8_t*>(good.data()) + kFileHeaderSize +
                 kSegmentLengthOffset) + 2);
  std::string past_end = good;  // first segment runs past the file
  SetU32(&past_end, kFileHeaderSize + kSegmentLengthOffset, 0x10000);
  std::string tiny = good;  // a segment shorter than its header
  SetU32(&tiny, kFileHeaderSize + kSegmentLengthOffset, 4);
  std::string short_length = good;  // file length stops inside a segment
  SetU32(&short_length, kFileLengthOffset, kFileHeaderSize + 8);
  const std::vector<std::string> contents = {good, odd_length, past_end, tiny, short_length,
                                             "short"};
  Files files(contents);
  const KnownSums sums = SumFiles(files.buffers());
  ASSERT_EQ(sums.files.size(), contents.size());
  for (size_t i = 0; i < contents.size(); ++i) {
    const DictBuffer& f = files.buffers()[i];
    if (f.size < kFileHeaderSize) {
      EXPECT_FALSE(sums.files[i].has_value()) << i;
      continue;
    }
    const uint32_t length = ReadU32(f.data + kFileLengthOffset);
    ASSERT_TRUE(sums.files[i].has_value()) << i;
    EXPECT_EQ(*sums.files[i], WordSum(f.data, length)) << i;
  }
  for (const auto& [segment, sum] : sums.segments) {
    EXPECT_EQ(sum, WordSum(segment, ReadU32(segment + kSegmentLengthOffset)));
  }
  // The good file's own two segments (words and End) were summed.
  EXPECT_EQ(sums.segments.count(files.buffers()[0].data + kFileHeaderSize), 1u);
  EXPECT_TRUE(Validate({good}));
  EXPECT_FALSE(Validate({odd_length}));
}

TEST(FileHeaderTest, SmallestFileAndSizeLimits) {
  std::string out;
  EXPECT_TRUE(Validate({Simple()}, &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(Validate({Simple().substr(0, 63)}));
  EXPECT_FALSE(CheckFileHeader(nullptr, 64));
  const std::string f = Simple();
  EXPECT_FALSE(CheckFileHeader(reinterpret_cast<const uint8_t*>(f.data()), 0x40000001));
}

TEST(FileHeaderTest, RuleViolations) {
  struct Case {
    const char* name;
    void (*edit)(std::string*);
    bool refresh_checksum;
  };
  const Case cases[] = {
      {"length above size", [](std::string* f) { SetU32(f, 8, 68); }, true},
      {"length below 48", [](std::string* f) { SetU32(f, 8, 44); }, true},
      {"signature", [](std::string* f) { (*f)[0] = 'x'; }, true},
      {"length not multiple of 4", [](std::string* f) { f->append(4, '\0'); SetU32(f, 8, 66); },
       true},
      {"major version 0", [](std::string* f) { (*f)[6] = 0; }, true},
      {"checksum", [](std::string* f) { (*f)[12] ^= 1; }, false},
      {"byte 31", [](std::string* f) { (*f)[31] = 'x'; }, true},
      {"byte 47", [](std::string* f) { (*f)[47] = 'x'; }, true},
  };
  for (const Case& c : cases) {
    std::string f = Simple();
    c.edit(&f);
    if (c.refresh_checksum) RefreshFileChecksum(&f);
    EXPECT_FALSE(CheckFileHeader(reinterpret_cast<const uint8_t*>(f.data()), f.size()))
        << c.name;
    EXPECT_FALSE(Validate({f})) << c.name;
  }
}

TEST(FileHeaderTest, LanguageOrder) {
  EXPECT_TRUE(Validate({Simple("en", "en")}));
  EXPECT_FALSE(Validate({Simple("eo", "en")}));
}

TEST(FileHeaderTest, LengthShorterThanBufferIgnoresTail) {
  std::string f = Simple() + std::string(8, '\xee');
  EXPECT_TRUE(Validate({f}));
}

TEST(FileHeaderTest, FailureDumpsThisAndLaterHeaders) {
  std::string bad = Simple();
  bad[12] ^= 1;
  std::string out;
  EXPECT_FALSE(Validate({Simple(), bad, Simple("de", "en")}, &out));
  EXPECT_EQ(out,
            "signature=a159e9e8f121 file_version=01.00 length=64      rawchecksum=1714a265\n"
            "    langA=en    langB=es\n"
            "signature=a159e9e8f121 file_version=01.00 length=64      rawchecksum=1714b065\n"
            "    langA=de    langB=en\n");
}

TEST(FileHeaderTest, DumpOfLanguageWithoutNulStaysInItsField) {
  // A field without NUL is shown up to its 16 bytes, never run on into the
  // next field.
  std::string bad = Simple();
  memset(&bad[16], 'a', 16);
  std::string out;
  EXPECT_FALSE(Validate({bad}, &out));
  EXPECT_NE(out.find("    langA=" + std::string(16, 'a') + "    langB=es\n"), std::string::npos)
      << out;
  bad = Simple();
  memset(&bad[16], 'a', 16);
  memset(&bad[32], 'b', 16);
  EXPECT_FALSE(Validate({bad}, &out));
  EXPECT_NE(out.find("    langA=" + std::string(16, 'a') + "    langB=" + std::string(16, 'b') +
                     "\n"),
            std::string::npos)
      << out;
}

// Without an installed stream the dump goes to standard error, never to
// standard output, and nowhere while the host shows errors only.
TEST(FileHeaderTest, DefaultDumpGoesToStandardErrorOnly) {
  std::string bad = Simple();
  bad[12] ^= 1;
  Files files({bad});
  std::vector<SegmentEntry> table;
  for (const int priority : {2, 6}) {
    platform::SetHostLogMinPriority(priority);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ValidateContainers(files.buffers(), &table));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << priority;
    EXPECT_EQ(err.find("signature=a159e9e8f121") != std::string::npos, priority == 2) << err;
  }
  platform::SetHostLogMinPriority(2);
}

TEST(FilesAgreeTest, LanguagesAndMajorVersion) {
  EXPECT_TRUE(Validate({Simple(), ContainerWriter("en", "es", 1, 7).Finish()}));
  EXPECT_FALSE(Validate({Simple(), Simple("en", "et")}));
  EXPECT_FALSE(Validate({Simple(), ContainerWriter("en", "es", 2).Finish()}));
}

TEST(CollectSegmentsTest, EndPlacement) {
  // Another segment after End, within the file's length.
  ContainerWriter after_end("en", "es");
  after_end.AddRawSegment(fixtures::BuildSegment(Seg(kEnd)));
  EXPECT_FALSE(Validate({after_end.Finish()}));

  // No End at all: drop the End and shorten the length.
  std::string no_end = Simple();
  ContainerWriter w("en", "es");
  w.AddSegment(Seg(kSharedWordsLangA));
  no_end = w.Finish();
  no_end.resize(no_end.size() - 16);
  SetU32(&no_end, 8, no_end.size());
  RefreshFileChecksum(&no_end);
  no_end += std::string(16, '\0');  // keep the buffer at least 64 bytes
  EXPECT_FALSE(Validate({no_end}));

  // A segment that claims to reach past the file's length.
  ContainerWriter past("en", "es");
  SegmentSpec big = Seg(kSharedWordsLangA);
  std::string seg = fixtures::BuildSegment(big);
  SetU32(&seg, 8, 4096);
  past.AddRawSegment(seg);
  EXPECT_FALSE(Validate({past.Finish()}));

  // Fewer than 16 bytes left after a segment, without End.
  ContainerWriter tail("en", "es");
  tail.AddSegment(Seg(kSharedWordsLangA));
  std::string t = tail.Finish();
  t.resize(t.size() - 8);
  SetU32(&t, 8, t.size());
  RefreshFileChecksum(&t);
  EXPECT_FALSE(Validate({t}));
}

TEST(CollectSegmentsTest, HundredRowsOverAllFiles) {
  // 3 files: 33 + 33 + 31 word-list segments and 3 End segments = 100 rows.
  auto file = [](int n) {
    ContainerWriter w("en", "es");
    for (int i = 0; i < n; ++i) w.AddSegment(Seg(kSharedWordsLangA));
    return w.Finish();
  };
  std::vector<SegmentEntry> table;
  EXPECT_TRUE(Validate({file(33), file(33), file(31)}, nullptr, &table));
  EXPECT_EQ(table.size(), 100u);
  EXPECT_EQ(table[34].offset, 48u);  // first row of the second file
  EXPECT_FALSE(Validate({file(33), file(33), file(32)}));

  // A zero-length segment never advances and fills the table.
  ContainerWriter zero("en", "es");
  std::string seg(16, '\0');
  zero.AddRawSegment(seg);
  Files files({zero.Finish()});
  EXPECT_FALSE(CollectSegments(files.buffers(), &table));
  EXPECT_EQ(table.size(), 100u);
}

TEST(SanityCheckTest, EncodingLimitAndBadChecksum) {
  SegmentSpec enc = Seg(kEncoding);
  enc.payload = std::string(4097 - 16 + 3, 'e');  // padded to 4100 bytes
  ContainerWriter w("en", "es");
  w.AddSegment(enc);
  std::string out;
  EXPECT_FALSE(Validate({w.Finish()}, &out));
  EXPECT_EQ(out.find("BAD"), std::string::npos);
  EXPECT_NE(out.find("[0] segment=[0003] Encoding"), std::string::npos);
  EXPECT_NE(out.find("[1] segment=[0002] End"), std::string::npos);

  ContainerWriter bad("en", "es");
  bad.AddSegment(Seg(kSharedWordsLangA, 1, 5));
  std::string f = bad.Finish();
  f[48 + 12] ^= 1;  // segment checksum fffeffd5 becomes fffeffd4
  RefreshFileChecksum(&f);
  EXPECT_FALSE(Validate({f}, &out));
  EXPECT_EQ(out,
            "BAD: SanityCheckCommon not OK.\n"
            "[0] segment=[0004] SharedWordsLangA     version=01.00 length=32      "
            "rawchecksum=fffeffd4\n"
            "     depend_src=00000000, depend_targ=00000000, firstnum=1, nextnum=5 (4)\n"
            "[1] segment=[0002] End                  version=01.00 length=16      "
            "rawchecksum=fffeffed\n"
            "\n");
}

TEST(SanityCheckTest, CommonRules) {
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
  };
  const Case cases[] = {
      {"type 48", 0, 48}, {"major 0", 2, 0}, {"dep type 48", 4, 48}, {"dep type 48", 6, 48},
  };
  for (const Case& c : cases) {
    ContainerWriter w("en", "es");
    w.AddSegment(Seg(kSharedWordsLangA));
    std::string f = w.Finish();
    f[48 + c.offset] = c.value;
    RefreshSegmentChecksum(&f, 48);
    RefreshFileChecksum(&f);
    std::string out;
    EXPECT_FALSE(Validate({f}, &out)) << c.name;
    EXPECT_EQ(out.rfind("BAD: SanityCheckCommon not OK.\n", 0), 0u) << c.name;
  }
  // End with a dependency type, and an End of 20 bytes, fail quietly.
  SegmentSpec end = Seg(kEnd);
  end.depend_src_type = kEncoding;
  uint8_t seg20[20] = {2, 0, 1, 0, 0, 0, 0, 0, 20, 0, 0, 0};
  WriteU32(seg20 + 12, ComplementedWordSum(seg20, 20));
  std::ostringstream out;
  EXPECT_FALSE(SanityCheckCommon(seg20, 20, out));
  std::string built = fixtures::BuildSegment(end);
  EXPECT_FALSE(SanityCheckCommon(reinterpret_cast<const uint8_t*>(built.data()), 16, out));
  EXPECT_EQ(out.str(), "");
}

TEST(DependenciesTest, NumberingAndSearch) {
  // firstnum above nextnum fails even without dependencies.
  ContainerWriter w1("en", "es");
  w1.AddSegment(Seg(kSharedWordsLangA, 5, 4));
  EXPECT_FALSE(Validate({w1.Finish()}));

  // Same-side chain: numbering must continue.
  for (uint32_t first : {10u, 11u}) {
    ContainerWriter w("en", "es");
    const uint32_t words = w.AddSegment(Seg(kSharedWordsLangA, 0, 10));
    SegmentSpec next = Seg(kSourceOnlyWordsLangA, first, 20);
    next.depend_src_type = kSharedWordsLangA;
    next.depend_src = words;
    w.AddSegment(next);
    EXPECT_EQ(Validate({w.Finish()}), first == 10) << first;
  }
  // Different sides, or a translation table, pass regardless of numbering.
  for (uint16_t type : {kSourceOnlyWordsLangB, kTranslatesLangA, kTargetLangModelLangA}) {
    ContainerWriter w("en", "es");
    const uint32_t words = w.AddSegment(Seg(kSharedWordsLangA, 0, 10));
    SegmentSpec dep = Seg(type, 99, 100);
    dep.depend_targ_type = kSharedWordsLangA;
    dep.depend_targ = words;
    w.AddSegment(dep);
    EXPECT_TRUE(Validate({w.Finish()})) << type;
  }
}

TEST(DependenciesTest, OnlyEarlierRowsAndNearestMatch) {
  // A dependency on a segment that comes later fails.
  SegmentSpec later = Seg(kSharedWordsLangB, 0, 4);
  const uint32_t later_sum = fixtures::SegmentChecksum(fixtures::BuildSegment(later));
  ContainerWriter w("en", "es");
  SegmentSpec dep = Seg(kTranslatesLangB);
  dep.depend_src_type = kSharedWordsLangB;
  dep.depend_src = later_sum;
  w.AddSegment(dep);
  w.AddSegment(later);
  EXPECT_FALSE(Validate({w.Finish()}));

  // Two identical segments: the nearest earlier one (the second) decides.
  // Files are validated together, so a dependency may reach a previous file.
  ContainerWriter a("en", "es");
  const uint32_t sum = a.AddSegment(Seg(kSharedWordsLangA, 0, 4));
  ContainerWriter b("en", "es");
  b.AddSegment(Seg(kSharedWordsLangA, 0, 4));
  SegmentSpec chained = Seg(kSourceOnlyWordsLangA, 4, 8);
  chained.depend_src_type = kSharedWordsLangA;
  chained.depend_src = sum;
  b.AddSegment(chained);
  EXPECT_TRUE(Validate({a.Finish(), b.Finish()}));
}

TEST(DependenciesTest, ShortSegmentsReadNumberingFromTheBytesAfterThem) {
  // An empty compound splitter model: its text starts at offset 16 and the
  // segment is 28 bytes long; offsets 24-31 (firstnum 0x3a from ":",
  // nextnum 0x00010002 from the End header) are still read as numbering.
  SegmentSpec splitter = Seg(kSegCompoundSplitterModelA);
  splitter.payload = "length=0:";
  ContainerWriter w("en", "es");
  w.AddSegment(splitter);
  std::vector<SegmentEntry> table;
  EXPECT_TRUE(Validate({w.Finish()}, nullptr, &table));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].length, 28u);

  // A 16-byte word list takes End's length (16) and checksum (fffeffed) as
  // firstnum and nextnum; with a bad checksum of its own the dump shows them.
  uint8_t seg[16] = {4, 0, 1, 0, 0, 0, 0, 0, 16, 0, 0, 0};
  WriteU32(seg + 12, ComplementedWordSum(seg, 16));
  ContainerWriter ok("en", "es");
  ok.AddRawSegment(std::string(reinterpret_cast<char*>(seg), 16));
  EXPECT_TRUE(Validate({ok.Finish()}));

  seg[12] ^= 1;
  ContainerWriter bad("en", "es");
  bad.AddRawSegment(std::string(reinterpret_cast<char*>(seg), 16));
  std::string out;
  EXPECT_FALSE(Validate({bad.Finish()}, &out));
  char checksum[9];
  snprintf(checksum, sizeof(checksum), "%08x", ReadU32(seg + 12));
  EXPECT_EQ(out, std::string("BAD: SanityCheckCommon not OK.\n"
                             "[0] segment=[0004] SharedWordsLangA     version=01.00 "
                             "length=16      rawchecksum=") +
                     checksum +
                     "\n"
                     "     depend_src=00010002, depend_targ=00000000, firstnum=16, "
                     "nextnum=-65555 (-65571)\n"
                     "[1] segment=[0002] End                  version=01.00 length=16      "
                     "rawchecksum=fffeffed\n"
                     "\n");
}

std::string RichFile() {
  ContainerWriter w("en", "es");
  SegmentSpec enc = Seg(kEncoding);
  enc.payload = "encoding";
  w.AddSegment(enc);
  const uint32_t words = w.AddSegment(Seg(kSharedWordsLangA, 0, 3));
  SegmentSpec tr = Seg(kTranslatesLangA, 0, 3);
  tr.depend_src_type = kSharedWordsLangA;
  tr.depend_src = words;
  tr.payload = std::string(80, 't');
  w.AddSegment(tr);
  return w.Finish();
}

TEST(HostileInputTest, TruncatedAndMutatedFilesNeverReadOutside) {
  const std::string good = RichFile();
  ASSERT_TRUE(Validate({good}));
  for (size_t n = 0; n < good.size(); ++n) {
    std::string cut = good.substr(0, n);
    Validate({cut});
    // Also with the header claiming exactly the truncated length.
    if (n >= 48) {
      SetU32(&cut, 8, n);
      RefreshFileChecksum(&cut);
      EXPECT_FALSE(Validate({cut})) << n;
    }
  }
  // Segments shrunk to fewer than 32 bytes, with their checksums repaired,
  // reach the sanity and dependency steps (and the dumps) as short rows.
  std::vector<SegmentEntry> table;
  ASSERT_TRUE(Validate({good}, nullptr, &table));
  for (const SegmentEntry& row : table) {
    for (uint32_t length : {16u, 20u, 24u, 28u}) {
      std::string f = good;
      SetU32(&f, row.offset + 8, length);
      RefreshSegmentChecksum(&f, row.offset);
      RefreshFileChecksum(&f);
      std::string out;
      Validate({f}, &out);
    }
  }
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string f = good;
    const int edits = 1 + rng() % 4;
    for (int e = 0; e < edits; ++e) f[rng() % f.size()] = static_cast<char>(rng());
    if (rng() % 2) RefreshFileChecksum(&f);
    Validate({f, good});
  }
  for (int round = 0; round < 300; ++round) {
    std::string f(rng() % 200, '\0');
    for (char& c : f) c = static_cast<char>(rng());
    if (f.size() >= 48) {
      memcpy(&f[0], kFileSignature, 6);
      if (rng() % 2) SetU32(&f, 8, f.size() & ~3u);
      RefreshFileChecksum(&f);
    }
    Validate({f});
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
