/*
 * Builds memory images byte by byte for tests, without using the reader: the signature, two
 * length-prefixed sections, then blobs padded with zeros to the requested alignment. HeaderFor
 * describes blobs by their sizes. WriteDataStoreImage combines the two so that each map key points
 * at its own blob. AlignedImage gives the reader an aligned copy to read in place.
 */
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"

#include <cstring>

#include "nlp/tovi/components/common/mobile/memory_image/data_store.pb.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {
namespace {

// Writes a 4-byte length, lowest byte first, ahead of the bytes, matching the reader's sized
// fields.
void AppendSized(const std::string& bytes, std::string* out) {
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  for (int shift = 0; shift < 32; shift += 8)
    out->push_back(static_cast<char>((n >> shift) & 0xFF));
  out->append(bytes);
}

}  // namespace

std::string WriteMemoryImage(const std::string& header_bytes, const std::string& trimmed_proto,
                             const std::vector<std::string>& blobs, int alignment) {
  std::string out = "Memory image $5%1#o3-1x32";
  AppendSized(header_bytes, &out);
  AppendSized(trimmed_proto, &out);
  for (const std::string& blob : blobs) {
    while (alignment > 0 && out.size() % alignment != 0) out.push_back('\0');
    out.append(blob);
  }
  return out;
}

MemoryImageHeader HeaderFor(const std::vector<std::string>& blobs, int alignment) {
  MemoryImageHeader header;
  if (alignment != 0) header.set_alignment(alignment);
  for (const std::string& blob : blobs) {
    header.add_blob_info()->set_size(static_cast<int64_t>(blob.size()));
  }
  return header;
}

std::string WriteDataStoreImage(const std::map<std::string, std::string>& entries, int alignment) {
  memory_image::DataStoreProto store;
  std::vector<std::string> blobs;
  // std::map iterates in key order, so blob indexes follow the sorted keys: for keys "a" and "b",
  // "a" gets 0 and "b" gets 1.
  for (const auto& [key, bytes] : entries) {
    (*store.mutable_entries())[key].set_blob_index(static_cast<int32_t>(blobs.size()));
    blobs.push_back(bytes);
  }
  // Padding uses the alignment the header declares. A value of 0 leaves the header field out and
  // pads to 8, the alignment the reader then applies.
  return WriteMemoryImage(HeaderFor(blobs, alignment).SerializeAsString(),
                          store.SerializeAsString(), blobs, alignment == 0 ? 8 : alignment);
}

AlignedImage::AlignedImage(const std::string& bytes)
    : storage_(bytes.size() / sizeof(long double) + 1), size_(bytes.size()) {
  if (!bytes.empty()) std::memcpy(storage_.data(), bytes.data(), bytes.size());
}

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi
