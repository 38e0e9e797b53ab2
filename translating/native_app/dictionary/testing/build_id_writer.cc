/*
 * Hashes all given files in order with SHA-256. It then splices one BuildId segment carrying that
 * digest into each file just before its End segment, and rewrites the file length and checksum.
 */
#include "translating/native_app/dictionary/testing/build_id_writer.h"

#include "base/logging.h"
#include "security/util/sha256.h"
#include "translating/native_app/dictionary/build_id.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict::fixtures {

void AddBuildId(const std::vector<std::string*>& files) {
  security::SHA256 digest;
  for (const std::string* file : files) digest.Update(file->data(), file->size());
  // Every file gets the same id, taken over the bytes before any insertion, because hashing ends
  // before the first file changes.
  const std::string id = digest.Digest();
  CHECK_EQ(id.size(), kBuildIdSize);
  SegmentSpec spec;
  spec.type = kBuildIdSegmentType;
  spec.payload = std::string(kBuildIdTag, sizeof(kBuildIdTag)) + id;
  const std::string segment = BuildSegment(spec);
  CHECK_EQ(segment.size(), kBuildIdSegmentLength);
  for (std::string* file : files) {
    CHECK_GE(file->size(), kFileHeaderSize + kEndSegmentLength);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file->data());
    const size_t end = file->size() - kEndSegmentLength;
    // The file must be finished: its stored length equals its size, and its End segment fills its
    // last kEndSegmentLength bytes.
    CHECK_EQ(ReadU32(bytes + kFileLengthOffset), file->size());
    CHECK_EQ(ReadU16(bytes + end + kSegmentTypeOffset), kEnd);
    file->insert(end, segment);
    WriteU32(reinterpret_cast<uint8_t*>(&(*file)[0]) + kFileLengthOffset,
             static_cast<uint32_t>(file->size()));
    // The file checksum covers the new length, so it is refreshed only after that length is
    // written.
    RefreshFileChecksum(file);
  }
}

}  // namespace translating::native_app::mergeddict::fixtures
