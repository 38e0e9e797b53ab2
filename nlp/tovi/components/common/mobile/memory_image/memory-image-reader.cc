/*
 * Checks a memory image's signature, parses its header, and records views of the trimmed proto
 * bytes and of each blob, all pointing into the caller's buffer. Parsing runs once, in the
 * constructor, through a local cursor, and its result becomes is_valid_. Each failed check logs
 * one ERROR and stops the read. GetBlob then serves the recorded views by index.
 */
#include "nlp/tovi/components/common/mobile/memory_image/memory-image-reader.h"

#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"
#include "nlp/tovi/components/common/mobile/memory_image/low-level-memory-reader.h"

namespace nlp_tovi {
namespace mobile {

const char kMemoryImageSignature[] = "Memory image $5%1#o3-1x32";

GeneralMemoryImageReader::GeneralMemoryImageReader(const char* data, uint64_t size)
    : data_(data), size_(data == nullptr ? 0 : size) {
  is_valid_ = Read();
}

bool GeneralMemoryImageReader::Read() {
  LowLevelMemoryReader reader(data_, size_);
  if (reader.remaining() < kMemoryImageSignatureSize) {
    LOG(ERROR) << "Not enough bytes to check signature";
    return false;
  }
  // Exactly 25 bytes are compared, so the signature's terminating null is neither needed in the
  // buffer nor checked.
  const std::string actual(reader.current(), kMemoryImageSignatureSize);
  reader.Skip(kMemoryImageSignatureSize);
  const std::string expected(kMemoryImageSignature, kMemoryImageSignatureSize);
  if (actual != expected) {
    LOG(ERROR) << "Different signature: actual \"" << TextForLog(actual) << "\" != expected \""
               << expected << "\"";
    return false;
  }
  std::string header_proto_str;
  if (!reader.ReadSizedString(&header_proto_str)) {
    LOG(ERROR) << "Unable to read header_proto_str";
    return false;
  }
  // The header is copied into a string and parsed into an owned message; only the trimmed proto
  // and the blobs stay as views into the buffer.
  if (!header_.ParseFromString(header_proto_str)) {
    LOG(ERROR) << "Unable to parse MemoryImageHeader";
    return false;
  }
  if (!header_.is_little_endian()) {
    LOG(ERROR) << "Memory image is " << (header_.is_little_endian() ? "little" : "big")
               << " endian. " << "Local system is different and we don't currently support "
               << "conversion between the two.";
    return false;
  }
  if (!reader.ReadSizedView(&trimmed_proto_)) {
    LOG(ERROR) << "Unable to read trimmed proto binary serialization";
    return false;
  }
  // Each blob starts at the next multiple of the header's alignment, counted from the image start.
  // When the trimmed proto ends at offset 46 and alignment is 8, the first blob starts at 48.
  for (int i = 0; i < header_.blob_info_size(); ++i) {
    if (!reader.SkipToAlignment(header_.alignment())) {
      LOG(ERROR) << "Unable to align for blob #i" << i;
      return false;
    }
    // A negative size in the header becomes a huge unsigned value here, so Skip fails and the
    // image is refused.
    const uint64_t blob_size = static_cast<uint64_t>(header_.blob_info(i).size());
    const char* start = reader.current();
    if (!reader.Skip(blob_size)) {
      LOG(ERROR) << "Not enough bytes for blob #i" << i;
      return false;
    }
    // Views are added only after the whole blob fits, so on failure blobs_ holds just the blobs
    // before the bad one.
    blobs_.emplace_back(start, static_cast<size_t>(blob_size));
  }
  return true;
}

DataView GeneralMemoryImageReader::GetBlob(int index) const {
  if (index < 0 || index >= num_blobs()) {
    LOG(ERROR) << "Blob index " << index << " outside range [0, " << num_blobs()
               << "); will return empty data chunk";
    return DataView();
  }
  return blobs_[index];
}

}  // namespace mobile
}  // namespace nlp_tovi
