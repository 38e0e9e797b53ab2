// Reader of memory images, in place on a caller-owned buffer that must
// outlive the reader. Layout (offsets from the first byte, lengths unsigned
// 32-bit little-endian):
//   0       25 bytes  signature "Memory image $5%1#o3-1x32"
//   25      4         H
//   29      H         serialized MemoryImageHeader
//   29+H    4         T
//   33+H    T         the trimmed proto (a serialized message of type T)
//   then per blob_info entry: padding to a multiple of `alignment`, then
//   `size` bytes of blob data.
// Bytes after the last blob are ignored. A failed read logs one ERROR and
// leaves is_valid() false; nothing is fatal. Read-only after construction.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_MEMORY_IMAGE_READER_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_MEMORY_IMAGE_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/logging.h"
#include "google/protobuf/arena.h"
#include "nlp/tovi/components/common/mobile/memory_image/data-view.h"
#include "nlp/tovi/components/common/mobile/memory_image/memory_image.pb.h"

namespace nlp_tovi {
namespace mobile {

extern const char kMemoryImageSignature[];  // 25 characters, no terminator used
constexpr int kMemoryImageSignatureSize = 25;

class GeneralMemoryImageReader {
 public:
  // A null `data` counts as an image of size 0.
  GeneralMemoryImageReader(const char* data, uint64_t size);
  virtual ~GeneralMemoryImageReader() = default;
  GeneralMemoryImageReader(const GeneralMemoryImageReader&) = delete;
  GeneralMemoryImageReader& operator=(const GeneralMemoryImageReader&) = delete;

  bool is_valid() const { return is_valid_; }
  const MemoryImageHeader& header() const { return header_; }
  const DataView& trimmed_proto_serialization() const { return trimmed_proto_; }
  int num_blobs() const { return static_cast<int>(blobs_.size()); }

  // The view of blob `index`; the empty view (with an ERROR) outside
  // [0, num_blobs()). Does not look at is_valid().
  DataView GetBlob(int index) const;

 protected:
  bool is_valid_ = false;

 private:
  bool Read();

  const char* data_;
  uint64_t size_;
  MemoryImageHeader header_;
  DataView trimmed_proto_;
  std::vector<DataView> blobs_;
};

template <class T>
class MemoryImageReader : public GeneralMemoryImageReader {
 public:
  MemoryImageReader(const char* data, uint64_t size)
      : GeneralMemoryImageReader(data, size),
        trimmed_proto_(google::protobuf::Arena::CreateMessage<T>(&arena_)) {
    const DataView& bytes = trimmed_proto_serialization();
    const std::string copy = bytes.data() == nullptr ? std::string()
                                                     : std::string(bytes.data(), bytes.size());
    if (!trimmed_proto_->ParseFromString(copy)) {
      LOG(INFO) << "Unable to parse the trimmed proto";
      is_valid_ = false;
    }
  }

  const T& trimmed_proto() const { return *trimmed_proto_; }

 private:
  // The message lives on an arena: when an allocation fails part way
  // through parsing, the arena frees the half-built message (the protobuf
  // library's maps are not made to be destroyed in that state).
  google::protobuf::Arena arena_;
  T* trimmed_proto_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_MEMORY_IMAGE_READER_H_
