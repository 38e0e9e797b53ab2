/*
 * Tests the reader, the data store and the test image writer against a hand-built image and
 * against a series of broken ones. Images are copied into AlignedImage before reading because the
 * readers work in place on the buffer. Failure cases capture the log and expect exactly one line
 * containing the reader's message, so each case pins both the rejection and the reported reason.
 */
#include "nlp/tovi/components/common/mobile/memory_image/memory-image-reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/memory_image/data-store.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using fixtures::AlignedImage;
using fixtures::HeaderFor;
using fixtures::WriteDataStoreImage;
using fixtures::WriteMemoryImage;
using memory_image::DataStore;
using memory_image::DataStoreProto;

const std::string kSignature = "Memory image $5%1#o3-1x32";

// 10-byte header: spare_int 1, little endian, one blob of 2 bytes (with a
// spare_int 1); 3-byte trimmed proto (an unknown varint field).
const std::string kHeader("\x08\x01\x10\x01\x22\x04\x08\x02\x18\x01", 10);
const std::string kTrimmed("\x10\x80\x01", 3);

// The layout is a 25-byte signature, the length and 10 header bytes, the length and 3 trimmed
// bytes ending at offset 46, two zero bytes up to offset 48, then the 2-byte blob: 50 bytes in
// all.
std::string HandImage() {
  return kSignature + std::string("\x0a\x00\x00\x00", 4) + kHeader +
         std::string("\x03\x00\x00\x00", 4) + kTrimmed + std::string(2, '\0') + "ab";
}

TEST(MemoryImageWriterTest, MatchesHandComputedBytes) {
  EXPECT_EQ(kSignature.size(), 25u);
  // Pins the writer's output to the hand-built image; the lines below pin the header bytes to what
  // the protobuf serializer gives for the same fields.
  EXPECT_EQ(WriteMemoryImage(kHeader, kTrimmed, {"ab"}, 8), HandImage());
  MemoryImageHeader header;
  header.set_spare_int(1);
  header.set_is_little_endian(true);
  header.add_blob_info()->set_size(2);
  header.mutable_blob_info(0)->set_spare_int(1);
  EXPECT_EQ(header.SerializeAsString(), kHeader);
}

TEST(MemoryImageReaderTest, ReadsBlobAtAlignedOffset) {
  const std::string bytes = HandImage();
  AlignedImage image(bytes);
  GeneralMemoryImageReader reader(image.data(), image.size());
  ASSERT_TRUE(reader.is_valid());
  EXPECT_EQ(reader.header().spare_int(), 1);
  // The trimmed proto starts at 25 + 4 + 10 + 4 = 43. It ends at 43 + 3 = 46, which rounds up to
  // 48 under the alignment of 8 that applies when the header leaves the field out.
  EXPECT_EQ(reader.trimmed_proto_serialization().data(), image.data() + 43);
  EXPECT_EQ(reader.trimmed_proto_serialization().size(), 3u);
  ASSERT_EQ(reader.num_blobs(), 1);
  EXPECT_EQ(reader.GetBlob(0).data(), image.data() + 48);
  EXPECT_EQ(reader.GetBlob(0).view(), "ab");
}

struct BadImage {
  const char* name;
  std::string bytes;
  const char* message;
};

TEST(MemoryImageReaderTest, RefusesBrokenImages) {
  std::string changed = HandImage();
  // Byte 3 lies inside the signature, so only the signature check can fail.
  changed[3] = 'X';
  std::string long_header = HandImage();
  // Byte 25 is the low byte of the header length. Raising it claims a header longer than the 21
  // bytes left after offset 29.
  long_header[25] = '\x7f';
  MemoryImageHeader big_endian;
  big_endian.set_is_little_endian(false);
  const std::vector<std::string> blob = {"0123456789"};
  MemoryImageHeader too_big = HeaderFor(blob, 0);
  // A size of 11 with only 10 bytes written makes the blob run one byte past the end of the image.
  too_big.mutable_blob_info(0)->set_size(11);
  MemoryImageHeader negative = HeaderFor(blob, 0);
  // -1 turns into a huge unsigned size in the reader, so the failure is the same as for an
  // oversized blob.
  negative.mutable_blob_info(0)->set_size(-1);
  MemoryImageHeader zero_alignment = HeaderFor(blob, 0);
  // The field is set to 0 explicitly, unlike HeaderFor's 0 argument, which leaves the field out so
  // that 8 applies.
  zero_alignment.set_alignment(0);
  // In "no trimmed size" the empty header passes the endianness check, so is_little_endian must
  // default to true there; the missing trimmed length is the first thing to fail.
  const std::vector<BadImage> cases = {
      {"24 bytes", HandImage().substr(0, 24), "Not enough bytes to check signature"},
      {"signature", changed,
       "Different signature: actual \"MemXry image $5%1#o3-1x32\" != expected \"Memory image "
       "$5%1#o3-1x32\""},
      {"header length", long_header, "Unable to read header_proto_str"},
      {"big endian", WriteMemoryImage(big_endian.SerializeAsString(), "", {}, 8),
       "Memory image is big endian. Local system is different and we don't currently support "
       "conversion between the two."},
      {"no trimmed size", kSignature + std::string("\0\0\0\0", 4),
       "Unable to read trimmed proto binary serialization"},
      {"blob too big", WriteMemoryImage(too_big.SerializeAsString(), "", blob, 8),
       "Not enough bytes for blob #i0"},
      {"negative blob", WriteMemoryImage(negative.SerializeAsString(), "", blob, 8),
       "Not enough bytes for blob #i0"},
      {"alignment 0", WriteMemoryImage(zero_alignment.SerializeAsString(), "", blob, 1),
       "Unable to align for blob #i0"},
      {"alignment -8", WriteMemoryImage(HeaderFor(blob, -8).SerializeAsString(), "", blob, 1),
       "Unable to align for blob #i0"},
  };
  // Each case gets its own log capture, so a count of 1 means the message appears exactly once for
  // that image.
  for (const BadImage& c : cases) {
    platform::ScopedAndroidLogCapture log;
    AlignedImage image(c.bytes);
    GeneralMemoryImageReader reader(image.data(), image.size());
    EXPECT_FALSE(reader.is_valid()) << c.name;
    EXPECT_EQ(log.CountContaining(c.message), 1) << c.name << ": " << log.AllText();
  }
  platform::ScopedAndroidLogCapture log;
  // A null buffer with a nonzero size is treated as empty and fails at the signature check.
  GeneralMemoryImageReader null_reader(nullptr, 100);
  EXPECT_FALSE(null_reader.is_valid());
  EXPECT_EQ(log.CountContaining("Not enough bytes to check signature"), 1);
}

TEST(MemoryImageReaderTest, EdgeBlobsAndIndexes) {
  // No blob_info: valid whatever follows.
  AlignedImage plain(WriteMemoryImage("", "", {}, 8) + "trailing junk");
  GeneralMemoryImageReader no_blobs(plain.data(), plain.size());
  EXPECT_TRUE(no_blobs.is_valid());
  EXPECT_EQ(no_blobs.num_blobs(), 0);

  // A zero-size blob is a view at the aligned position, not the empty view.
  const std::vector<std::string> blobs = {"abc", ""};
  AlignedImage image(WriteMemoryImage(HeaderFor(blobs, 0).SerializeAsString(), "", blobs, 8));
  GeneralMemoryImageReader reader(image.data(), image.size());
  ASSERT_TRUE(reader.is_valid());
  EXPECT_NE(reader.GetBlob(1).data(), nullptr);
  EXPECT_EQ(reader.GetBlob(1).size(), 0u);
  // The empty blob follows "abc" and still lands on an offset that is a multiple of 8.
  EXPECT_EQ((reader.GetBlob(1).data() - image.data()) % 8, 0);

  platform::ScopedAndroidLogCapture log;
  // Indexes on both sides of the range fail the same way, with the empty view and one ERROR each.
  EXPECT_EQ(reader.GetBlob(-1).data(), nullptr);
  EXPECT_EQ(reader.GetBlob(2).data(), nullptr);
  EXPECT_EQ(log.CountContaining("Blob index -1 outside range [0, 2); will return empty data chunk"),
            1);
  EXPECT_EQ(log.CountContaining("Blob index 2 outside range [0, 2)"), 1);
}

TEST(MemoryImageReaderTest, UnparsableTrimmedProtoMakesReaderInvalid) {
  platform::ScopedAndroidLogCapture log;
  // The general part of the image is valid; only the typed parse of the trimmed bytes fails, and
  // that alone clears is_valid.
  AlignedImage image(WriteMemoryImage("", "\xff\xff", {}, 8));
  MemoryImageReader<DataStoreProto> reader(image.data(), image.size());
  EXPECT_FALSE(reader.is_valid());
  EXPECT_EQ(log.CountContaining("Unable to parse the trimmed proto"), 1);
}

TEST(DataStoreTest, ServesBlobEntriesOnly) {
  // "inline" has content instead of a blob index, "far" points past the three blobs, and "near"
  // points at blob 1.
  DataStoreProto proto;
  (*proto.mutable_entries())["inline"].set_content("x");
  (*proto.mutable_entries())["far"].set_blob_index(7);
  (*proto.mutable_entries())["near"].set_blob_index(1);
  const std::vector<std::string> blobs = {"zero", "one", "two"};
  AlignedImage image(WriteMemoryImage(HeaderFor(blobs, 0).SerializeAsString(),
                                      proto.SerializeAsString(), blobs, 8));
  DataStore store(image.data(), image.size());
  ASSERT_TRUE(store.is_valid());
  EXPECT_EQ(store.GetData("near").view(), "one");
  struct Miss {
    const char* key;
    const char* message;
  };
  // Each miss runs under a fresh capture, so every message is counted for its own key only.
  for (const Miss& miss : {Miss{"inline", "DataStoreEntryBytes with no blob_index; will return "
                                          "empty data chunk."},
                           Miss{"far", "Blob index 7 outside range [0, 3); will return empty "
                                       "data chunk"},
                           Miss{"absent", "Unknown key: absent; will return empty data chunk"}}) {
    platform::ScopedAndroidLogCapture log;
    EXPECT_EQ(store.GetData(miss.key).data(), nullptr) << miss.key;
    EXPECT_EQ(log.CountContaining(miss.message), 1) << log.AllText();
  }
}

TEST(DataStoreTest, InvalidStoreAndTaskSpec) {
  {
    platform::ScopedAndroidLogCapture log;
    // Five bytes cannot hold the signature, so the store is invalid and ReadTaskSpec fails inside
    // GetData.
    DataStore store("short", 5);
    EXPECT_EQ(log.CountContaining("Unable to successfully initialize DataStore."), 1);
    TaskSpec spec;
    EXPECT_FALSE(memory_image::ReadTaskSpec(store, &spec));
    EXPECT_EQ(log.CountContaining("DataStore::GetData(TASK-SPEC-#@) called on invalid DataStore; "
                                  "will return empty data chunk"),
              1);
  }
  // The empty blob under the TaskSpec key is a non-null view of length zero, so it parses as an
  // empty TaskSpec. The "bad" entry is never read.
  AlignedImage image(WriteDataStoreImage({{"TASK-SPEC-#@", ""}, {"bad", "x"}}));
  DataStore store(image.data(), image.size());
  TaskSpec spec;
  EXPECT_TRUE(memory_image::ReadTaskSpec(store, &spec));
  EXPECT_EQ(spec.parameter_size(), 0);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
