#include "translating/native_app/dictionary/testing/container_writer.h"

#include <string>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

// Expected bytes below were worked out by hand from the format: every
// checksum is 0xFFFFFFFF minus the sum of the other little-endian words.

TEST(ContainerWriterTest, SmallestFileIsHeaderAndEnd) {
  // Header words: e8e959a1 + 000121f1 + 40 + 6e65 ("en") + 7365 ("es")
  // = e8eb5d9c; the End segment sums to ffffffff by itself, so the total
  // before the checksum is e8eb5d9b and the checksum 1714a264.
  // End: 00010002 + 10 = 00010012, checksum fffeffed.
  const std::string expected(
      "\xa1\x59\xe9\xe8\xf1\x21\x01\x00"
      "\x40\x00\x00\x00\x64\xa2\x14\x17"
      "en\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "es\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "\x02\x00\x01\x00\x00\x00\x00\x00"
      "\x10\x00\x00\x00\xed\xff\xfe\xff",
      64);
  EXPECT_EQ(ContainerWriter("en", "es").Finish(), expected);
}

TEST(ContainerWriterTest, SegmentWithNumberingAndPayload) {
  // 00010004 + 24 (length 36) + 3 (nextnum) + 64636261 ("abcd") = 6464628c,
  // checksum 9b9b9d73.
  SegmentSpec spec;
  spec.type = kSharedWordsLangA;
  spec.nextnum = 3;
  spec.payload = "abcd";
  const std::string expected(
      "\x04\x00\x01\x00\x00\x00\x00\x00"
      "\x24\x00\x00\x00\x73\x9d\x9b\x9b"
      "\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x03\x00\x00\x00"
      "abcd",
      36);
  const std::string seg = BuildSegment(spec);
  EXPECT_EQ(seg, expected);
  EXPECT_EQ(SegmentChecksum(seg), 0x9b9b9d73u);
}

TEST(ContainerWriterTest, EncodingPayloadStartsAtSixteenAndIsPadded) {
  // 00020003 (type 3, version 2.0) + 14 (length 20) + 00000078 ("x" padded)
  // = 0002008f, checksum fffdff70.
  SegmentSpec spec;
  spec.type = kEncoding;
  spec.major = 2;
  spec.payload = "x";
  const std::string expected(
      "\x03\x00\x02\x00\x00\x00\x00\x00"
      "\x14\x00\x00\x00\x70\xff\xfd\xff"
      "x\0\0\0",
      20);
  EXPECT_EQ(BuildSegment(spec), expected);
}

}  // namespace
}  // namespace translating::native_app::mergeddict::fixtures
